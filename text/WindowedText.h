// SPDX-License-Identifier: MIT
#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

// The text of a single-line field of any length, with its caret, selection and undo history,
// and the window a view holds of it: the whole of a text up to kLongTextLength characters,
// kShownSpan characters around the caret of a longer one. A view (the field's line edit)
// edits, moves the caret and selects within its part as it always does and reports each
// change here; what reaches beyond the part (Home and End, select all, cut, paste, undo and
// redo) is done here on the whole text, and the view then takes the part this gives it.
//
// Characters are UTF-16 code units, as the view counts them; a part never starts or ends inside
// a surrogate pair. Positions beyond the text are taken as its end.
class WindowedText {
public:
    // Texts up to this length a view holds whole.
    static constexpr std::size_t kLongTextLength = 100'000;
    // How many characters of a longer text a view holds: far more than the widest field shows.
    static constexpr std::size_t kShownSpan = 4'000;
    // A caret this close to an edge of the part moves the part along, unless the edge is the
    // text's. Word moves and word deletes in the view reach at least this far.
    static constexpr std::size_t kEdgeRoom = kShownSpan / 4;
    // The characters the undo history keeps at most besides its latest step, each step counting
    // kStepCost more, so that many small steps are bounded too: a few steps of a megabyte,
    // never twenty of ten.
    static constexpr std::size_t kUndoCharacters = std::size_t{4} << 20;
    static constexpr std::size_t kStepCost = 32;

    // How an edit continues the undo step before it, as in QLineEdit: characters typed one after
    // another, or removed one after another backwards or forwards, are undone together.
    enum class EditKind { Typing, BackwardRemoval, ForwardRemoval, Other };

    explicit WindowedText(std::u16string text = {});

    const std::u16string& Text() const { return text_; }
    std::size_t Caret() const { return caret_; }
    // The end of the selection that stays when the caret moves; the caret without a selection.
    std::size_t Anchor() const { return anchor_; }
    bool HasSelection() const { return anchor_ != caret_; }
    std::size_t SelectionStart() const;
    std::size_t SelectionEnd() const;
    std::u16string_view SelectedText() const;

    // A new text with the caret at its end and no history.
    void SetText(std::u16string text);
    void MoveCaret(std::size_t position, bool extendSelection);
    void Select(std::size_t anchor, std::size_t caret);
    void SelectAll();
    void ReplaceSelection(std::u16string_view inserted);
    // A replacement of the selection that is undone by itself, apart from typing around it.
    void Paste(std::u16string_view inserted);
    bool CanUndo() const { return done_ > 0; }
    bool CanRedo() const { return done_ < steps_.size(); }
    // Puts back the text, caret and selection from before the latest step; false with none.
    bool Undo();
    // Makes the step again with the caret behind what it inserted; false with none undone.
    bool Redo();

    // The part a view holds, and its caret and anchor there, as last given or taken.
    std::size_t PartStart() const { return partStart_; }
    std::u16string_view Part() const;
    std::size_t PartCaret() const { return partCaret_; }
    std::size_t PartAnchor() const { return partAnchor_; }
    bool HoldsPartOnly() const { return partLength_ < text_.size(); }
    // Gives the view its part and puts the part's caret and anchor where the whole text's are.
    // The part moves to the caret when the text changed here or the caret came within kEdgeRoom
    // of an edge that is not the text's; true when it did, and the view must take Part().
    bool FitPart();
    // What the view did in its part: the part after one edit of it (not a view into Text()),
    // and the caret and anchor there.
    void TakePartEdit(std::u16string_view part, std::size_t caret, std::size_t anchor,
                      EditKind kind);
    void TakePartSelection(std::size_t caret, std::size_t anchor);

private:
    // While a step is done the text holds what it inserted, length characters at position, and
    // aside keeps what it removed; undoing and redoing swap the two, so that the history keeps
    // one side of each step, not both.
    struct Step {
        std::size_t position;
        std::size_t length;
        std::u16string aside;
        // The caret and the selection before the step, which undoing it puts back.
        std::size_t anchorBefore;
        std::size_t caretBefore;
        EditKind kind;
    };

    bool caretHasRoom() const;
    void placePart();
    void takeEdit(std::u16string_view part, std::size_t caret, EditKind kind);
    void placeFromPart(std::size_t caret, std::size_t anchor);
    void changeText(std::size_t position, std::size_t length, std::u16string_view inserted,
                    EditKind kind);
    void swapSpan(std::size_t position, std::size_t length, std::u16string& other);
    static std::size_t stepSize(const Step& step);
    bool continuesLastStep(const Step& step) const;
    void record(Step step);
    bool replay(bool undo);

    std::u16string text_;
    std::size_t anchor_ = 0;
    std::size_t caret_ = 0;
    // The view's part of the text; until FitPart, stale after a change of the text made here.
    std::size_t partStart_ = 0;
    std::size_t partLength_ = 0;
    std::size_t partCaret_ = 0;
    std::size_t partAnchor_ = 0;
    bool partStale_ = true;
    // The steps before done_ can be undone, those from done_ on redone.
    std::deque<Step> steps_;
    std::size_t done_ = 0;
    std::size_t stepCharacters_ = 0;
    // The next edit starts a step of its own (after a caret move, a paste, an undo).
    bool stepClosed_ = true;
};
