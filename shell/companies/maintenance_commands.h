// The main window's repair and compaction commands over the open year and its
// company (repair.h does the work, the company held, or refused while another
// program has it open): the main window disabled and the busy pointer while
// they run, then how it went told.
#pragma once

namespace shell {

void Repara_Bases();
void Compacta_Bases();

} // namespace shell
