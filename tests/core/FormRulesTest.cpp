/*
 * Table-driven tests for the event form's text rules. They cover counting UTF-16 code units in
 * UTF-8 strings and converting between character and UTF-16 offsets. They check how the
 * description field answers an edit, given its text, the edited range and the replacement. They
 * also check which alert comes from the first posting check a form fails. Each row's label is
 * streamed into the failure message, so a failing row names itself.
 */
#include "events/model/DescriptionRule.h"
#include "events/model/PostingChecks.h"
#include "platform/TextUnits.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vantelo {
namespace {

using platform::TextRange;

TEST(TextUnits, CountsUtf16CodeUnits)
{
    // One row: a UTF-8 string and its length in UTF-16 units. ASCII and two-byte sequences give
    // one unit each; four-byte sequences give two.
    struct Case {
        std::string text;
        std::int64_t units;
    };
    const std::vector<Case> cases = {
        {"", 0},
        {"Description", 11},
        {"caf\xC3\xA9", 4},                   // é: one unit
        {"\xF0\x9F\x98\x80", 2},               // an emoji: a surrogate pair
        {"a\xF0\x9F\x98\x80" "b", 4},
        {"\n", 1},
        {"\xFF" "a", 2},                       // a stray byte counts as one
    };
    for (const auto& c : cases)
        EXPECT_EQ(platform::utf16Length(c.text), c.units) << c.text;
}

TEST(TextUnits, ConvertsBetweenCharacterAndUtf16Offsets)
{
    // Three characters but four UTF-16 units: a at 0, the pair at 1 and 2, b at 3. A character
    // index past the end clamps to 4.
    const std::string text = "a\xF0\x9F\x98\x80" "b";  // a, emoji, b
    EXPECT_EQ(platform::utf16OffsetOfCharacter(text, 0), 0);
    EXPECT_EQ(platform::utf16OffsetOfCharacter(text, 1), 1);
    EXPECT_EQ(platform::utf16OffsetOfCharacter(text, 2), 3);
    EXPECT_EQ(platform::utf16OffsetOfCharacter(text, 3), 4);
    EXPECT_EQ(platform::utf16OffsetOfCharacter(text, 9), 4);

    EXPECT_EQ(platform::characterOffsetOfUtf16(text, 1), 1);
    EXPECT_EQ(platform::characterOffsetOfUtf16(text, 2), 1);  // inside the pair: its start
    EXPECT_EQ(platform::characterOffsetOfUtf16(text, 3), 2);
    // An offset past the end gives the character count, 3.
    EXPECT_EQ(platform::characterOffsetOfUtf16(text, 99), 3);
}

// One edit of the description field: the text before it, the edited range as start and length in
// UTF-16 units, and what replaces it.
struct RuleCase {
    const char* what;
    std::string text;
    TextRange range;
    std::string replacement;
    DescriptionChange expected;
};

// Decisions, in the rule's field order: resign, placeholder back, caret to
// start, placeholder removed, answer.
constexpr DescriptionChange allow{false, false, false, false, true};
constexpr DescriptionChange refuse{false, false, false, false, false};
// Restores the placeholder and moves the caret to the start, while refusing the edit itself.
constexpr DescriptionChange backToPlaceholder{false, true, true, false, false};
constexpr DescriptionChange intoPlaceholder{false, false, false, true, true};

TEST(DescriptionRule, DecidesEveryKindOfChange)
{
    const std::string emoji = "\xF0\x9F\x98\x80";
    // Over the exact placeholder, any insertion clears it, and only removing all 11 units counts;
    // partial deletions like {0, 4} or {10, 1} are refused. In text, a deletion leaving zero units
    // brings the placeholder back: the emoji row removes both of its 2 units, while "a" plus the
    // emoji is 3 units and {1, 2} leaves 1, so it is allowed.
    const std::vector<RuleCase> cases = {
        {"typing into the placeholder clears it", "Description", {0, 0}, "x", intoPlaceholder},
        {"typing anywhere in the placeholder clears it", "Description", {5, 0}, "x", intoPlaceholder},
        {"replacing the selected placeholder", "Description", {0, 11}, "x", intoPlaceholder},
        {"Done in the placeholder: resign, clear, insert the newline", "Description", {0, 0}, "\n",
         {true, false, false, true, true}},
        {"backspace in the placeholder", "Description", {10, 1}, "", refuse},
        {"deleting the typed word Description", "Description", {0, 4}, "", refuse},
        {"deleting the whole placeholder", "Description", {0, 11}, "", backToPlaceholder},
        {"typing into text", "Hello", {5, 0}, "!", allow},
        {"backspace in text", "Hello", {4, 1}, "", allow},
        {"deleting the last character", "a", {0, 1}, "", backToPlaceholder},
        {"deleting all selected text", "Hello", {0, 5}, "", backToPlaceholder},
        {"replacing all selected text", "Hello", {0, 5}, "J", allow},
        {"Done in text: resign and insert", "Hello", {5, 0}, "\n", {true, false, false, false, true}},
        {"Done over all selected text", "Hello", {0, 5}, "\n", {true, false, false, false, true}},
        {"an empty change of an empty field", "", {0, 0}, "", backToPlaceholder},
        {"typing into an empty field", "", {0, 0}, "x", allow},
        {"deleting an emoji: two units go", emoji, {0, 2}, "", backToPlaceholder},
        {"deleting an emoji after a letter leaves one unit", "a" + emoji, {1, 2}, "", allow},
        {"placeholder-like text with more is plain text", "Descriptions", {11, 1}, "", allow},
    };
    // In each newline row the resign flag is set and the answer stays true.
    for (const auto& c : cases)
        EXPECT_EQ(descriptionChange(c.text, c.range, c.replacement), c.expected) << c.what;
}

TEST(DescriptionRule, BeginningToEditMovesTheCaretOnlyOverThePlaceholder)
{
    // Only the exact, case-sensitive text counts: lowercase, a trailing space or an empty field do
    // not.
    EXPECT_TRUE(showsDescriptionPlaceholder("Description"));
    EXPECT_FALSE(showsDescriptionPlaceholder("description"));
    EXPECT_FALSE(showsDescriptionPlaceholder("Description "));
    EXPECT_FALSE(showsDescriptionPlaceholder(""));
}

struct PostingCase {
    const char* what;
    PostingForm form;
    std::optional<PostingAlert> expected;
};

// The form holds title, address, description, start and end; title and address may be absent.
// Checks run in that order with the times last, and only the first failure is reported.
TEST(PostingChecks, FirstFailingCheckGivesItsAlert)
{
    const Date noon = makeTime(12, 0);
    const Date one = makeTime(13, 0);
    const PostingAlert missingTitle{"Missing Title", "Please fill the corresponding field"};
    const PostingAlert missingAddress{"Missing Address", "Please fill the corresponding field"};
    const PostingAlert missingDescription{"Missing Description", "Please fill the corresponding field"};
    const PostingAlert timeConflict{"Time Conflict", "Please make set the correct times"};

    // Only an empty string fails a text check: a blank or absent title passes, and the placeholder
    // counts as a description. The end must be strictly after the start.
    const std::vector<PostingCase> cases = {
        {"every field empty", {"", "", "", noon, noon}, missingTitle},
        {"a blank title passes", {" ", "", "", noon, one}, missingAddress},
        {"an absent title passes", {std::nullopt, "", "x", noon, one}, missingAddress},
        {"no description", {"Picnic", "Main St", "", noon, one}, missingDescription},
        {"the placeholder is a description", {"Picnic", "Main St", "Description", noon, one}, std::nullopt},
        {"equal times", {"Picnic", "Main St", "Fun", noon, noon}, timeConflict},
        {"an end before the start", {"Picnic", "Main St", "Fun", one, noon}, timeConflict},
        {"absent texts and good times", {std::nullopt, std::nullopt, "Fun", noon, one}, std::nullopt},
        {"the title check comes before the time check", {"", "Main St", "Fun", one, noon}, missingTitle},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failedPostingCheck(c.form), c.expected) << c.what;
}

}  // namespace
}  // namespace vantelo
