#include "cat/radio_connection_settings_edit.h"

#include <gtest/gtest.h>

#include <functional>

namespace velmo
{
namespace
{

// One field edited at a time, over settings in which every field was changed elsewhere meanwhile: only
// the edited field is taken, and it is the one named.
TEST(RadioConnectionSettingsEdit, TakesAndNamesOnlyTheEditedFields)
{
    const RadioConnectionSettings before{"/dev/ttyUSB0", "88", 19200, 2};
    const RadioConnectionSettings meanwhile{"/dev/ttyUSB7", "70", 9600, 10};
    const struct {
        const char* field;
        std::function<void(RadioConnectionSettings&)> edit;
    } cases[] = {
        {"port", [](RadioConnectionSettings& s) { s.portPath = "/dev/ttyUSB1"; }},
        {"address", [](RadioConnectionSettings& s) { s.addressHex = "8A"; }},
        {"baud", [](RadioConnectionSettings& s) { s.baudRate = 115200; }},
        {"timeout", [](RadioConnectionSettings& s) { s.responseTimeoutSeconds = 5; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.field);
        RadioConnectionSettings edited = before;
        c.edit(edited);
        RadioConnectionSettings expected = meanwhile;
        c.edit(expected);
        RadioConnectionSettings into = meanwhile;
        takeEditedFields(into, before, edited);
        EXPECT_TRUE(into == expected);
        EXPECT_EQ(editedFieldNames(before, edited), QStringList{c.field});
    }

    // No field edited: nothing taken; every field edited: all taken, named in the record's order.
    RadioConnectionSettings into = meanwhile;
    takeEditedFields(into, before, before);
    EXPECT_TRUE(into == meanwhile);
    EXPECT_TRUE(editedFieldNames(before, before).isEmpty());
    const RadioConnectionSettings all{"/dev/ttyUSB2", "94", 38400, 1};
    takeEditedFields(into, before, all);
    EXPECT_TRUE(into == all);
    EXPECT_EQ(editedFieldNames(before, all), (QStringList{"port", "address", "baud", "timeout"}));
}

} // namespace
} // namespace velmo
