// Filling a list or combo box from a register list and keeping the user's
// choice by key: a refill that brings the same lines changes nothing, and one
// that brings other lines chooses again the line of the key that was chosen
// (none when that row is gone). No Click or Change runs for a refill.
#pragma once

#include "shell/common/register_lists.h"

#include <optional>
#include <vector>

namespace forms {
class ComboBox;
class ListBox;
}

namespace shell {

// Returns true when the lines changed and the box was refilled.
bool fillKeepingKey(forms::ListBox *box, const std::vector<ListItem> &items);
bool fillKeepingKey(forms::ComboBox *box, const std::vector<ListItem> &items);

// Fills the box with no line chosen, whatever it held.
void fillUnchosen(forms::ListBox *box, const std::vector<ListItem> &items);
void fillUnchosen(forms::ComboBox *box, const std::vector<ListItem> &items);

// The line holding key, or -1.
int indexOfKey(const forms::ListBox *box, qint32 key);
int indexOfKey(const forms::ComboBox *box, qint32 key);

// The key of the chosen line; nothing when none is chosen.
std::optional<qint32> chosenKey(const forms::ListBox *box);
std::optional<qint32> chosenKey(const forms::ComboBox *box);

} // namespace shell
