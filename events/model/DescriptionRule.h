#pragma once

#include "platform/TextUnits.h"

#include <string_view>

namespace vantelo {

// The grey text that the new-event form's description shows while nothing is
// typed. The field is recognised as showing it by this text alone, never by
// its colour.
inline constexpr std::string_view descriptionPlaceholderText = "Description";

// What the form does with one change that its description field asks about,
// as steps in this order: resign, then either put the placeholder back and
// move the caret, or remove the placeholder; then answer.
struct DescriptionChange {
    // The replacement is one newline (the Done key): the keyboard goes away.
    // The change is still judged as any other.
    bool resignFirstResponder = false;
    // The change would leave fewer than one character: grey "Description"
    // again...
    bool showPlaceholder = false;
    // ...and the caret to the start, once the current event is handled.
    bool moveCursorToStart = false;
    // The first change into the placeholder: black text at full opacity, and
    // the text emptied, so that the change applies to an empty field.
    bool removePlaceholder = false;
    // The answer: whether the text view applies the change.
    bool allowChange = false;

    friend bool operator==(const DescriptionChange&, const DescriptionChange&) = default;
};

// The description field's change rule: the field holds `currentText` and is
// asked to replace `range` (UTF-16 code units) with `replacementText`.
DescriptionChange descriptionChange(std::string_view currentText, platform::TextRange range,
                                    std::string_view replacementText);

// Whether the text is the placeholder, so beginning to edit moves the caret
// to the start.
bool showsDescriptionPlaceholder(std::string_view text);

}  // namespace vantelo
