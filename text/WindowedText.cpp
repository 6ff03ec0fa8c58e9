// SPDX-License-Identifier: MIT
#include "text/WindowedText.h"

#include <algorithm>
#include <utility>

namespace {

bool IsHighSurrogate(char16_t unit) {
    return unit >= 0xD800 && unit <= 0xDBFF;
}
bool IsLowSurrogate(char16_t unit) {
    return unit >= 0xDC00 && unit <= 0xDFFF;
}

// An offset of 0 or the text's length has a character on one side only, so it splits nothing;
// testing the bounds first also keeps both index reads valid.
bool SplitsSurrogatePair(std::u16string_view text, std::size_t at) {
    return at > 0 && at < text.size() && IsLowSurrogate(text[at]) && IsHighSurrogate(text[at - 1]);
}

} // namespace

WindowedText::WindowedText(std::u16string text) {
    SetText(std::move(text));
}

std::size_t WindowedText::SelectionStart() const {
    return std::min(anchor_, caret_);
}

std::size_t WindowedText::SelectionEnd() const {
    return std::max(anchor_, caret_);
}

std::u16string_view WindowedText::SelectedText() const {
    return std::u16string_view(text_).substr(SelectionStart(), SelectionEnd() - SelectionStart());
}

// The undo history goes with the old text, since its steps hold positions in that text. Marking
// the part stale makes the next FitPart place it again even where the caret would still have room.
void WindowedText::SetText(std::u16string text) {
    text_ = std::move(text);
    anchor_ = caret_ = text_.size();
    steps_.clear();
    done_ = 0;
    stepCharacters_ = 0;
    stepClosed_ = true;
    partStale_ = true;
}

void WindowedText::MoveCaret(std::size_t position, bool extendSelection) {
    caret_ = std::min(position, text_.size());
    if (!extendSelection)
        anchor_ = caret_;
    // Text typed after a caret move starts an undo step of its own, even when it lands right
    // behind the last one.
    stepClosed_ = true;
}

// The anchor is set first; MoveCaret then leaves it alone because it is told to extend.
void WindowedText::Select(std::size_t anchor, std::size_t caret) {
    anchor_ = std::min(anchor, text_.size());
    MoveCaret(caret, true);
}

void WindowedText::SelectAll() {
    Select(0, text_.size());
}

void WindowedText::ReplaceSelection(std::u16string_view inserted) {
    const std::size_t start = SelectionStart();
    // The change is recorded before the caret moves, because the step stores the anchor and caret
    // that Undo has to bring back.
    changeText(start, SelectionEnd() - start, inserted, EditKind::Other);
    anchor_ = caret_ = start + inserted.size();
    partStale_ = true;
}

// Pasting nothing over nothing returns early; recording it would add an empty step and discard the
// steps still open to Redo.
void WindowedText::Paste(std::u16string_view inserted) {
    if (inserted.empty() && !HasSelection())
        return;
    stepClosed_ = true;
    ReplaceSelection(inserted);
}

bool WindowedText::Undo() {
    return replay(true);
}

bool WindowedText::Redo() {
    return replay(false);
}

bool WindowedText::replay(bool undo) {
    if (undo ? !CanUndo() : !CanRedo())
        return false;
    // Steps below done_ are applied, the others can be redone. With three steps and done_ at 3,
    // Undo takes index 2 and leaves 2; Redo then takes index 2 and returns to 3.
    Step& step = steps_[undo ? --done_ : done_++];
    const std::size_t length = step.aside.size();
    // Swapping the span with the text set aside lets one step serve both directions. Its two
    // lengths trade places, so its share of stepCharacters_ stays the same.
    swapSpan(step.position, step.length, step.aside);
    step.length = length;
    anchor_ = undo ? step.anchorBefore : step.position + length;
    caret_ = undo ? step.caretBefore : step.position + length;
    stepClosed_ = true;
    partStale_ = true;
    return true;
}

// Puts other in place of length characters from position, and those characters into other;
// the whole text changes place without a copy.
void WindowedText::swapSpan(std::size_t position, std::size_t length, std::u16string& other) {
    if (position == 0 && length == text_.size()) {
        text_.swap(other);
        return;
    }
    std::u16string replaced = text_.substr(position, length);
    text_.replace(position, length, other);
    other = std::move(replaced);
}

std::u16string_view WindowedText::Part() const {
    return std::u16string_view(text_).substr(partStart_, partLength_);
}

// The caret is checked against both ends of the part before the distances are taken, as these
// unsigned subtractions would wrap otherwise.
bool WindowedText::caretHasRoom() const {
    const std::size_t partEnd = partStart_ + partLength_;
    if (text_.size() <= kLongTextLength)
        return partStart_ == 0 && partEnd == text_.size();
    // A view's edits may have grown the part; past twice its span it is taken anew.
    return partLength_ <= 2 * kShownSpan && caret_ >= partStart_ && caret_ <= partEnd &&
           (partStart_ == 0 || caret_ - partStart_ >= kEdgeRoom) &&
           (partEnd == text_.size() || partEnd - caret_ >= kEdgeRoom);
}

// The part centred on the caret, moved inside the text at its ends.
void WindowedText::placePart() {
    const std::size_t length = text_.size();
    partStart_ = 0;
    partLength_ = length;
    if (length <= kLongTextLength)
        return;
    // The inner minimum stops the subtraction at 0 for a caret near the beginning; the outer one
    // keeps a full span before the end of the text.
    partStart_ = std::min(caret_ - std::min(caret_, kShownSpan / 2), length - kShownSpan);
    partLength_ = kShownSpan;
    // A pair at either edge is taken in whole. Moving the start back also lengthens the part, so
    // its end stays put for the next check.
    if (SplitsSurrogatePair(text_, partStart_)) {
        --partStart_;
        ++partLength_;
    }
    if (SplitsSurrogatePair(text_, partStart_ + partLength_))
        ++partLength_;
}

bool WindowedText::FitPart() {
    const bool moved = partStale_ || !caretHasRoom();
    if (moved)
        placePart();
    partStale_ = false;
    partCaret_ = caret_ - partStart_;
    // With a part of 500 from 1000, an anchor at 200 is given to the view as 0, while anchor_
    // keeps the real place.
    partAnchor_ = std::clamp(anchor_, partStart_, partStart_ + partLength_) - partStart_;
    return moved;
}

void WindowedText::TakePartEdit(std::u16string_view part, std::size_t caret, std::size_t anchor,
                                EditKind kind) {
    // This comes first: it compares against the old part, caret and anchor, and it may move
    // partStart_, which the lines below add to. The caret must lie within the new part.
    takeEdit(part, caret, kind);
    partLength_ = part.size();
    anchor_ = partStart_ + anchor;
    caret_ = partStart_ + caret;
    partCaret_ = caret;
    partAnchor_ = anchor;
}

// An edit with a selection replaced the selection, which may reach beyond the part; any other
// ends at the caret.
void WindowedText::takeEdit(std::u16string_view part, std::size_t caret, EditKind kind) {
    const std::u16string_view before = Part();
    const std::size_t start = std::min(partAnchor_, partCaret_);
    const std::size_t end = std::max(partAnchor_, partCaret_);
    const std::size_t kept = before.size() - end;
    // The size test keeps the two preserved sides from overlapping. With "abcdef" selected from 2
    // to 4 and a new part "abXef", two characters stay on each side and "X" is the replacement.
    if (start != end && part.size() >= start + kept && part.starts_with(before.substr(0, start)) &&
        part.ends_with(before.substr(end))) {
        const std::size_t wholeStart = SelectionStart();
        // When the selection began ahead of the part, that stretch is removed too, so the part now
        // begins where the selection did.
        partStart_ = std::min(partStart_, wholeStart);
        changeText(wholeStart, SelectionEnd() - wholeStart,
                   part.substr(start, part.size() - start - kept), kind);
        return;
    }
    const std::size_t shorter = std::min(part.size(), before.size());
    std::size_t head = 0;
    while (head < shorter && part[head] == before[head])
        ++head;
    // Of repeated characters, those after the caret are the ones kept.
    const std::size_t tailRoom = std::min(shorter - head, part.size() - std::max(caret, head));
    std::size_t tail = 0;
    while (tail < tailRoom && part[part.size() - 1 - tail] == before[before.size() - 1 - tail])
        ++tail;
    // Backspace at 2 in "aab" gives "ab" with the caret at 1: head is 1, tail is 1, and one
    // character is removed at 1.
    changeText(partStart_ + head, before.size() - head - tail,
               part.substr(head, part.size() - head - tail), kind);
}

void WindowedText::TakePartSelection(std::size_t caret, std::size_t anchor) {
    // A view repeating the position already known, as after an edit, must not close the step, or
    // each typed character would be undone separately.
    if (caret == partCaret_ && anchor == partAnchor_)
        return;
    stepClosed_ = true;
    // Uses the previous partCaret_ and partAnchor_ for comparison, so those are updated only
    // afterwards.
    placeFromPart(caret, anchor);
    partCaret_ = caret;
    partAnchor_ = anchor;
}

// The view's caret and anchor in the whole text. An anchor beyond the part stands at the part's
// edge in the view, so it stays while the view's does; a caret that lands on it (Left or Right
// ending a selection) lands on the real one. A selection of the whole part is a selection of
// the whole text (a triple click).
void WindowedText::placeFromPart(std::size_t caret, std::size_t anchor) {
    const bool partSelected =
        std::min(caret, anchor) == 0 && std::max(caret, anchor) == partLength_ && HoldsPartOnly();
    if (partSelected && anchor != partAnchor_) {
        // Each end goes to the matching end of the text, which keeps the selection's direction.
        anchor_ = anchor == 0 ? 0 : text_.size();
        caret_ = caret == 0 ? 0 : text_.size();
    } else if (anchor == partAnchor_ && anchor != caret) {
        caret_ = partStart_ + caret;
    } else if (anchor == caret && partAnchor_ != partCaret_ && caret == partAnchor_) {
        caret_ = anchor_;
    } else {
        anchor_ = partStart_ + anchor;
        caret_ = partStart_ + caret;
    }
}

void WindowedText::changeText(std::size_t position, std::size_t length,
                              std::u16string_view inserted, EditKind kind) {
    // The inserted text is copied before the text changes, so it may be a view into this very
    // text.
    std::u16string removed(inserted);
    swapSpan(position, length, removed);
    record(Step{position, inserted.size(), std::move(removed), anchor_, caret_, kind});
}

std::size_t WindowedText::stepSize(const Step& step) {
    return step.length + step.aside.size() + kStepCost;
}

// Typing at 5 with length 3 continues at 8, provided it replaces nothing. A backward removal after
// one at 7 must end at 7, while a forward removal repeats the same position.
bool WindowedText::continuesLastStep(const Step& step) const {
    if (stepClosed_ || steps_.empty() || steps_.back().kind != step.kind)
        return false;
    const Step& last = steps_.back();
    switch (step.kind) {
    case EditKind::Typing:
        return step.aside.empty() && step.position == last.position + last.length;
    case EditKind::BackwardRemoval:
        return last.length == 0 && step.position + step.aside.size() == last.position;
    case EditKind::ForwardRemoval:
        return last.length == 0 && step.position == last.position;
    case EditKind::Other:
        break;
    }
    return false;
}

void WindowedText::record(Step step) {
    // A new edit discards the undone steps, whose positions no longer fit the text.
    while (steps_.size() > done_) {
        stepCharacters_ -= stepSize(steps_.back());
        steps_.pop_back();
    }
    if (continuesLastStep(step)) {
        Step& last = steps_.back();
        // The old size is taken off before merging, because the step's full size is added back
        // below in either case.
        stepCharacters_ -= stepSize(last);
        last.length += step.length;
        if (step.kind == EditKind::BackwardRemoval) {
            last.position = step.position;
            // Backspacing over "ab" removes "b" first and then "a", so each earlier character goes
            // in front to restore the order.
            last.aside.insert(0, step.aside);
        } else {
            last.aside += step.aside;
        }
    } else {
        steps_.push_back(std::move(step));
    }
    stepCharacters_ += stepSize(steps_.back());
    stepClosed_ = steps_.back().kind == EditKind::Other;
    // The oldest steps go first; the latest stays whatever its size.
    while (steps_.size() > 1 && stepCharacters_ - stepSize(steps_.back()) > kUndoCharacters) {
        stepCharacters_ -= stepSize(steps_.front());
        steps_.pop_front();
    }
    done_ = steps_.size();
}
