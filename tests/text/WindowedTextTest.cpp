// SPDX-License-Identifier: MIT
#include "text/WindowedText.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace {

using EditKind = WindowedText::EditKind;

// The figures README.md gives: a text longer than kLongLength is held in parts of kSpan
// characters, which move along when the caret comes within kRoom of their edge; the undo
// history keeps kUndoBound characters besides its latest step.
constexpr std::size_t kLongLength = 100'000;
constexpr std::size_t kSpan = 4'000;
constexpr std::size_t kRoom = 1'000;
constexpr std::size_t kUndoBound = std::size_t{4} << 20;

// Twice the length above which a text is held in parts.
std::u16string LongText() {
    return std::u16string(2 * kLongLength, u'x');
}

// A text with its caret at a place, and the part a view took for it.
WindowedText Fitted(std::u16string text, std::size_t caret) {
    WindowedText model(std::move(text));
    model.MoveCaret(caret, false);
    model.FitPart();
    return model;
}

bool SplitsSurrogatePair(std::u16string_view text, std::size_t at) {
    return at > 0 && at < text.size() && text[at - 1] >= 0xD800 && text[at - 1] <= 0xDBFF &&
           text[at] >= 0xDC00 && text[at] <= 0xDFFF;
}

struct ThresholdCase {
    const char* Name;
    std::size_t Length;
    std::size_t PartLength;
};

class HeldInParts : public testing::TestWithParam<ThresholdCase> {};

// A view lays out all it holds at every change: the part stays short for a long text, and a
// text up to the threshold is held whole, wherever the caret stands.
TEST_P(HeldInParts, AboveTheLongTextLengthOnly) {
    const ThresholdCase& c = GetParam();
    for (const std::size_t caret : {std::size_t{0}, c.Length / 2, c.Length}) {
        const WindowedText model = Fitted(std::u16string(c.Length, u'7'), caret);
        EXPECT_EQ(model.Part().size(), c.PartLength) << "caret at " << caret;
        EXPECT_EQ(model.HoldsPartOnly(), c.PartLength < c.Length) << "caret at " << caret;
        EXPECT_EQ(model.PartStart() + model.PartCaret(), caret);
    }
    // A caret move in the view keeps the part it holds: the view lays it out anew otherwise.
    WindowedText model = Fitted(std::u16string(c.Length, u'7'), c.Length / 2);
    model.TakePartSelection(model.PartCaret() + 1, model.PartCaret() + 1);
    EXPECT_FALSE(model.FitPart());
}

INSTANTIATE_TEST_SUITE_P(
    WindowedText, HeldInParts,
    testing::Values(ThresholdCase{"Short", 3, 3},
                    ThresholdCase{"AtTheThresholdWhole", kLongLength, kLongLength},
                    ThresholdCase{"OneAboveInParts", kLongLength + 1, kSpan}),
    [](const testing::TestParamInfo<ThresholdCase>& info) { return std::string(info.param.Name); });

TEST(WindowedText, ATextCutBelowTheThresholdIsHeldWholeAgain) {
    WindowedText model = Fitted(LongText(), 100);
    model.Select(50, LongText().size() - kLongLength + 50);
    model.ReplaceSelection({});
    ASSERT_TRUE(model.FitPart());
    EXPECT_EQ(model.Part().size(), kLongLength);
    EXPECT_FALSE(model.HoldsPartOnly());
}

struct MarginCase {
    const char* Name;
    // Where the view puts the caret in the part of a caret in the middle of the text.
    std::size_t PartCaret;
    bool Slides;
};

class PartMargin : public testing::TestWithParam<MarginCase> {};

// The part stays while the caret keeps kEdgeRoom from its edges, and then moves to centre on it.
TEST_P(PartMargin, SlidesWhenTheCaretComesNearAnEdge) {
    const MarginCase& c = GetParam();
    WindowedText model = Fitted(LongText(), LongText().size() / 2);
    const std::size_t start = model.PartStart();
    model.TakePartSelection(c.PartCaret, c.PartCaret);
    ASSERT_EQ(model.Caret(), start + c.PartCaret);
    EXPECT_EQ(model.FitPart(), c.Slides);
    EXPECT_EQ(model.PartStart(), c.Slides ? model.Caret() - kSpan / 2 : start);
    EXPECT_EQ(model.PartCaret(), model.Caret() - model.PartStart());
}

INSTANTIATE_TEST_SUITE_P(
    WindowedText, PartMargin,
    testing::Values(MarginCase{"TheMarginFromTheStartStays", kRoom, false},
                    MarginCase{"OneNearerTheStartSlides", kRoom - 1, true},
                    MarginCase{"TheMarginFromTheEndStays", kSpan - kRoom, false},
                    MarginCase{"OneNearerTheEndSlides", kSpan - kRoom + 1, true}),
    [](const testing::TestParamInfo<MarginCase>& info) { return std::string(info.param.Name); });

// At the text's own ends the part has nowhere to go.
TEST(WindowedText, APartAtTheTextsEndStaysThere) {
    WindowedText model = Fitted(LongText(), 0);
    EXPECT_EQ(model.PartStart(), 0u);
    model.TakePartSelection(1, 1);
    EXPECT_FALSE(model.FitPart());
    model.MoveCaret(LongText().size(), false);
    ASSERT_TRUE(model.FitPart());
    EXPECT_EQ(model.PartStart() + model.Part().size(), LongText().size());
    model.TakePartSelection(model.PartCaret() - 1, model.PartCaret() - 1);
    EXPECT_FALSE(model.FitPart());
}

// Typing in the view grows its part; past twice its span it is taken anew.
TEST(WindowedText, APartGrownPastTwiceItsSpanIsTakenAnew) {
    WindowedText model = Fitted(LongText(), LongText().size() / 2);
    std::u16string part(model.Part());
    const std::size_t caret = model.PartCaret();
    part.insert(caret, kSpan + 1, u'y');
    model.TakePartEdit(part, caret + kSpan + 1, caret + kSpan + 1, EditKind::Other);
    EXPECT_TRUE(model.FitPart());
    EXPECT_EQ(model.Part().size(), kSpan);
}

struct SurrogateCase {
    const char* Name;
    // Before the characters outside the BMP, so that their pairs start at odd or even places.
    std::u16string Lead;
};

class PartEdges : public testing::TestWithParam<SurrogateCase> {};

// A view would draw half a character at an edge that splits a pair.
TEST_P(PartEdges, NeverSplitASurrogatePair) {
    std::u16string text = GetParam().Lead;
    while (text.size() <= kLongLength)
        text += u"\U0001F600";
    std::vector<std::size_t> carets;
    for (const std::size_t around :
         {std::size_t{0}, kSpan / 2, text.size() / 2, text.size() - kSpan / 2, text.size() - 3}) {
        for (std::size_t caret = around; caret < around + 4; ++caret)
            carets.push_back(caret);
    }
    for (const std::size_t caret : carets) {
        const WindowedText model = Fitted(text, caret);
        const std::size_t end = model.PartStart() + model.Part().size();
        EXPECT_FALSE(SplitsSurrogatePair(text, model.PartStart())) << "caret at " << caret;
        EXPECT_FALSE(SplitsSurrogatePair(text, end)) << "caret at " << caret;
        EXPECT_LE(model.Part().size(), kSpan + 2) << "caret at " << caret;
        EXPECT_LE(model.PartStart() + model.PartCaret(), end) << "caret at " << caret;
    }
}

INSTANTIATE_TEST_SUITE_P(WindowedText, PartEdges,
                         testing::Values(SurrogateCase{"PairsAtEvenPlaces", u""},
                                         SurrogateCase{"PairsAtOddPlaces", u"a"}),
                         [](const testing::TestParamInfo<SurrogateCase>& info) {
                             return std::string(info.param.Name);
                         });

// The view edits its part; the model makes the same edit of the whole text.
class WindowedTextPartEdit : public testing::Test {
protected:
    // A selection from an anchor to the middle of a long text, and the part around the caret.
    void selectToTheMiddle(std::size_t anchor) {
        model_.Select(anchor, middle_);
        model_.FitPart();
        ASSERT_TRUE(model_.HoldsPartOnly());
    }

    // What a line edit does when a character is typed over its selection.
    void typeOverTheViewsSelection(char16_t typed) {
        std::u16string part(model_.Part());
        const std::size_t start = std::min(model_.PartCaret(), model_.PartAnchor());
        const std::size_t end = std::max(model_.PartCaret(), model_.PartAnchor());
        part.replace(start, end - start, 1, typed);
        model_.TakePartEdit(part, start + 1, start + 1, EditKind::Typing);
    }

    const std::u16string text_ =
        std::u16string(kLongLength, u'a') + std::u16string(kLongLength, u'b');
    const std::size_t middle_ = kLongLength;
    WindowedText model_{text_};
};

TEST_F(WindowedTextPartEdit, TypingReplacesASelectionStartingBeforeThePart) {
    selectToTheMiddle(0);
    ASSERT_EQ(model_.PartAnchor(), 0u);
    typeOverTheViewsSelection(u'7');
    ASSERT_EQ(model_.Text().size(), text_.size() - middle_ + 1);
    EXPECT_EQ(model_.Text().front(), u'7');
    EXPECT_TRUE(model_.Text().substr(1) == text_.substr(middle_)) << "the edit went elsewhere";
    EXPECT_EQ(model_.Caret(), 1u);
    EXPECT_FALSE(model_.HasSelection());
}

TEST_F(WindowedTextPartEdit, TypingReplacesASelectionEndingBeyondThePart) {
    selectToTheMiddle(text_.size());
    typeOverTheViewsSelection(u'7');
    ASSERT_EQ(model_.Text().size(), middle_ + 1);
    EXPECT_EQ(model_.Text().back(), u'7');
    EXPECT_TRUE(model_.Text().substr(0, middle_) == text_.substr(0, middle_))
        << "the edit went elsewhere";
    EXPECT_EQ(model_.Caret(), middle_ + 1);
}

TEST_F(WindowedTextPartEdit, UndoPutsBackTheWholeSelectionAndRedoTheCaretBehindTheEdit) {
    selectToTheMiddle(0);
    typeOverTheViewsSelection(u'7');
    ASSERT_TRUE(model_.Undo());
    EXPECT_TRUE(model_.Text() == text_) << "the text was not put back";
    EXPECT_EQ(model_.Anchor(), 0u);
    EXPECT_EQ(model_.Caret(), middle_);
    ASSERT_TRUE(model_.Redo());
    EXPECT_EQ(model_.Text().size(), text_.size() - middle_ + 1);
    EXPECT_EQ(model_.Caret(), 1u);
    EXPECT_FALSE(model_.Redo());
}

// An anchor beyond the part stands at the part's edge in the view; the view's moves keep it.
TEST_F(WindowedTextPartEdit, AnAnchorBeyondThePartStaysWhileTheViewsDoes) {
    selectToTheMiddle(0);
    model_.TakePartSelection(model_.PartCaret() + 1, 0);
    EXPECT_EQ(model_.Anchor(), 0u);
    EXPECT_EQ(model_.Caret(), middle_ + 1);
    // Left ends the selection at its start, which lies beyond the part.
    model_.TakePartSelection(0, 0);
    EXPECT_EQ(model_.Caret(), 0u);
    EXPECT_FALSE(model_.HasSelection());
}

// A triple click selects all the view holds, which is all of the text.
TEST_F(WindowedTextPartEdit, SelectingTheWholePartSelectsTheWholeText) {
    model_.MoveCaret(middle_, false);
    model_.FitPart();
    model_.TakePartSelection(model_.Part().size(), 0);
    EXPECT_EQ(model_.SelectionStart(), 0u);
    EXPECT_EQ(model_.SelectionEnd(), text_.size());
}

// What a line edit holding the whole of a short text does at a key: a character typed, a
// Backspace (\b), a Delete (\x7f), or Left and Right again (<), which leaves the text as it was.
void PressInView(WindowedText& model, char16_t key) {
    model.FitPart();
    std::u16string part(model.Part());
    std::size_t caret = model.PartCaret();
    EditKind kind = EditKind::Typing;
    if (key == u'<') {
        model.TakePartSelection(caret - 1, caret - 1);
        model.TakePartSelection(caret, caret);
        return;
    }
    if (key == u'\b') {
        part.erase(--caret, 1);
        kind = EditKind::BackwardRemoval;
    } else if (key == u'\x7f') {
        part.erase(caret, 1);
        kind = EditKind::ForwardRemoval;
    } else {
        part.insert(caret++, 1, key);
    }
    model.TakePartEdit(part, caret, caret, kind);
}

struct StepCase {
    const char* Name;
    std::u16string Text;
    std::size_t Caret;
    std::u16string Keys;
    std::u16string Undone;
};

class UndoSteps : public testing::TestWithParam<StepCase> {};

// As in QLineEdit, edits of one kind one after another are one step, in their order.
TEST_P(UndoSteps, GroupEditsOfOneKindInARow) {
    const StepCase& c = GetParam();
    WindowedText model(c.Text);
    model.MoveCaret(c.Caret, false);
    for (const char16_t key : c.Keys)
        PressInView(model, key);
    const std::u16string edited = model.Text();
    ASSERT_TRUE(model.Undo());
    EXPECT_TRUE(model.Text() == c.Undone) << "one undo left another text";
    ASSERT_TRUE(model.Redo());
    EXPECT_TRUE(model.Text() == edited) << "redo left another text";
}

INSTANTIATE_TEST_SUITE_P(
    WindowedText, UndoSteps,
    testing::Values(StepCase{"TypedCharactersTogether", u"ab", 1, u"xy", u"ab"},
                    StepCase{"BackspacesTogetherInTheirOrder", u"abcd", 3, u"\b\b", u"abcd"},
                    StepCase{"DeletesTogetherInTheirOrder", u"abcd", 1, u"\x7f\x7f", u"abcd"},
                    StepCase{"ACaretMoveEndsTheStep", u"ab", 1, u"x<y", u"axb"},
                    StepCase{"ABackspaceAfterTypingApart", u"ab", 1, u"xy\b", u"axyb"},
                    StepCase{"TypingAfterBackspacesApart", u"abc", 2, u"\b\bz", u"c"}),
    [](const testing::TestParamInfo<StepCase>& info) { return std::string(info.param.Name); });

// A paste of many megabytes can be undone; the history keeps at most kUndoCharacters besides
// its latest step, each step counting kStepCost more, and forgets the oldest steps first.
struct UndoBoundCase {
    const char* Name;
    std::size_t SecondPaste;
    bool FirstKept;
};

class UndoBound : public testing::TestWithParam<UndoBoundCase> {};

TEST_P(UndoBound, KeepsTheStepsBesidesTheLatestUpToTheBound) {
    const UndoBoundCase& c = GetParam();
    const std::size_t firstPaste = kUndoBound / 2;
    WindowedText model;
    model.Paste(std::u16string(firstPaste, u'1'));
    model.Paste(std::u16string(c.SecondPaste, u'2'));
    // The latest step counts for nothing, whatever its size.
    model.Paste(std::u16string(kUndoBound, u'3'));
    EXPECT_TRUE(model.Undo());
    EXPECT_TRUE(model.Undo());
    EXPECT_EQ(model.Undo(), c.FirstKept);
    EXPECT_EQ(model.Text().size(), c.FirstKept ? 0 : firstPaste);
    EXPECT_FALSE(model.Undo());
}

constexpr std::size_t kSecondPasteAtTheBound =
    kUndoBound - kUndoBound / 2 - 2 * WindowedText::kStepCost;

INSTANTIATE_TEST_SUITE_P(
    WindowedText, UndoBound,
    testing::Values(UndoBoundCase{"AtTheBoundAllKept", kSecondPasteAtTheBound, true},
                    UndoBoundCase{"OneAboveTheOldestForgotten", kSecondPasteAtTheBound + 1, false}),
    [](const testing::TestParamInfo<UndoBoundCase>& info) { return std::string(info.param.Name); });

// Many small steps are bounded too, by what each costs besides its characters.
TEST(WindowedText, ManySmallStepsAreBoundedByTheirCost) {
    WindowedText model;
    const std::size_t steps = kUndoBound / (WindowedText::kStepCost + 1) + 10;
    for (std::size_t i = 0; i < steps; ++i)
        model.Paste(u"1");
    std::size_t undone = 0;
    while (model.Undo())
        ++undone;
    EXPECT_LT(undone, steps);
    EXPECT_EQ(model.Text().size(), steps - undone);
}

} // namespace
