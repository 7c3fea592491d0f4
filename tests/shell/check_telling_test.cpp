// How an entry window tells what its checks decided: the notices in order,
// each after its beep, a question whose Yes runs the checks again past it,
// and a refusal that ends the attempt before the focus moves.
#include "shell/common/check_telling.h"

#include "platform/forms/form_testing.h"
#include "platform/forms/msgbox.h"

#include <QString>

#include <gtest/gtest.h>

#include <string>

using namespace shell;

namespace {

// Checks the order in which passChecks tells an outcome, using hand-made checks in place of real
// ones. The callbacks of window() append to one string, done, so a single comparison covers what
// was called, in what order and with which field and slot. Message boxes and beeps go to recorders
// that each test makes for itself.
class CheckTelling : public testing::Test {
protected:
    void SetUp() override { forms::test::ensureApplication(); }

    // What the window was asked to do, in order.
    std::string done;
    CheckWindow window()
    {
        CheckWindow w;
        w.tidy = [this](const CheckOutcome &c) { done += c.showVatPanel ? "tidy+panel;" : "tidy;"; };
        w.endAttempt = [this] { done += "end;"; };
        w.focus = [this](EntryField field, int slot) {
            done += "focus " + std::to_string(static_cast<int>(field)) + "/" + std::to_string(slot) + ";";
        };
        return w;
    }
};

// The duplicate question, then the difference question, then on.
CheckOutcome twoQuestions(const CheckAnswers &answers)
{
    // Each run starts from the top, so a question is passed only because its earlier Yes arrives
    // in answers. The third value of the notice asks for a beep.
    if (!answers.duplicate)
        return CheckOutcome::ask(
            EntryQuestion::Duplicate, {QStringLiteral("¿Duplicada?"), NoticeKind::Question, true}, EntryField::Total);
    if (!answers.difference)
        return CheckOutcome::ask(
            EntryQuestion::Difference, {QStringLiteral("¿Diferencia?"), NoticeKind::Question}, EntryField::None);
    return CheckOutcome::goOn();
}

// The tidy callback runs once for every run of the checks: two Yes answers make three runs, the
// last one going on. A No ends the attempt, and the focus moves only if the question names a
// field, which the difference question doesn't.
TEST_F(CheckTelling, EachYesRunsTheChecksAgainPastItsQuestion)
{
    struct Case {
        const char *name;
        std::initializer_list<int> answers;
        bool passed;
        int asked;
        const char *done;
    };
    // The 7 is EntryField::Total as a number, so reordering that enum changes the expected text.
    const Case cases[] = {
        {"both Yes", {forms::vbYes, forms::vbYes}, true, 2, "tidy;tidy;tidy;"},
        {"No to the duplicate", {forms::vbNo}, false, 1, "tidy;end;focus 7/0;"},
        {"No to the difference", {forms::vbYes, forms::vbNo}, false, 2, "tidy;tidy;end;"},
    };
    for (const Case &c : cases) {
        // Made anew for each case so that messages, beeps and unused answers don't carry over;
        // done belongs to the fixture and is cleared by hand.
        forms::test::MsgBoxRecorder box;
        forms::test::BeepRecorder beeps;
        box.answer(c.answers);
        done.clear();
        EXPECT_EQ(passChecks(twoQuestions, window()), c.passed) << c.name;
        ASSERT_EQ(static_cast<int>(box.messages().size()), c.asked) << c.name;
        EXPECT_EQ(box.messages()[0].text, QStringLiteral("¿Duplicada?"));
        EXPECT_EQ(box.messages()[0].style, forms::vbYesNo + forms::vbQuestion);
        EXPECT_EQ(beeps.count(), 1) << c.name; // the duplicate's beep only
        EXPECT_EQ(done, c.done) << c.name;
    }
}

TEST_F(CheckTelling, ARefusalTellsInOrderThenEndsTheAttemptThenMovesTheFocus)
{
    forms::test::MsgBoxRecorder box;
    forms::test::BeepRecorder beeps;
    const EntryCheck date = [](const CheckAnswers &) {
        // Only the first of the two notices asks for a beep, hence the count of 1 below; the final
        // 2 is the slot that reaches the focus callback.
        CheckOutcome out = CheckOutcome::refuse(EntryField::Base,
            {{QStringLiteral("No existe"), NoticeKind::Critical, true},
                {QStringLiteral("La fecha no es correcta"), NoticeKind::Information}},
            2);
        out.showVatPanel = true;
        return out;
    };
    EXPECT_FALSE(passChecks(date, window()));
    ASSERT_EQ(box.messages().size(), 2u);
    EXPECT_EQ(box.messages()[0].style, forms::vbOKOnly + forms::vbCritical);
    EXPECT_EQ(box.messages()[1].style, forms::vbOKOnly + forms::vbInformation);
    EXPECT_EQ(beeps.count(), 1);
    EXPECT_EQ(done, "tidy+panel;end;focus 11/2;");
}

TEST_F(CheckTelling, AQuestionAskedAgainAfterItsYesRefusesInsteadOfAskingForEver)
{
    forms::test::MsgBoxRecorder box;
    // One Yes more than is needed, so it is passChecks that stops the loop and not a lack of
    // answers.
    box.answer({forms::vbYes, forms::vbYes, forms::vbYes});
    int runs = 0;
    // Ignores its answers, so it asks the same question however often it was accepted. The second
    // asking is still shown, but its Yes starts no third run.
    const EntryCheck stubborn = [&runs](const CheckAnswers &) {
        ++runs;
        return CheckOutcome::ask(
            EntryQuestion::Duplicate, {QStringLiteral("¿Otra vez?"), NoticeKind::Question}, EntryField::Total);
    };
    EXPECT_FALSE(passChecks(stubborn, window()));
    EXPECT_EQ(runs, 2);
    EXPECT_EQ(box.messages().size(), 2u);
}

} // namespace
