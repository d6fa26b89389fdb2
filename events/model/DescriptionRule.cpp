/*
 * Decides how the description field takes a proposed edit from the text's UTF-16 length after it:
 * an emptied field refuses the edit and gets its placeholder back, and the placeholder is dropped
 * once real text is typed over it.
 */
#include "events/model/DescriptionRule.h"

namespace vantelo {

DescriptionChange descriptionChange(std::string_view currentText, platform::TextRange range,
                                    std::string_view replacementText)
{
    DescriptionChange change;
    // Only the lengths count, never where the change is.
    const std::int64_t resultingLength =
        platform::utf16Length(currentText) + platform::utf16Length(replacementText) - range.length;

    change.resignFirstResponder = replacementText == "\n";

    // For example, "ab" (2) with its whole range (2) replaced by "" gives 0, so the edit is
    // refused and the placeholder shown.
    if (resultingLength < 1) {
        change.showPlaceholder = true;
        change.moveCursorToStart = true;
        change.allowChange = false;
        return change;
    }
    if (showsDescriptionPlaceholder(currentText)) {
        // A deletion while the placeholder shows would cut into the placeholder itself, so it is
        // refused.
        if (replacementText.empty()) {
            change.allowChange = false;
            return change;
        }
        change.removePlaceholder = true;
    }
    change.allowChange = true;
    return change;
}

bool showsDescriptionPlaceholder(std::string_view text) { return text == descriptionPlaceholderText; }

}  // namespace vantelo
