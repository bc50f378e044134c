/*
 * Checks that desktopEntryExec leaves a plain path bare but wraps one holding a space or a
 * reserved character in double quotes, backslash-escaping quote, dollar, backtick and backslash
 * inside them. It then escapes the result once more for the file by doubling backslashes and
 * percent signs and writing a newline as backslash-n. It also checks that autostartEntry puts that
 * value into a complete entry.
 */
#include "core/settings/DesktopEntry.h"

#include <gtest/gtest.h>

namespace brimlet {
namespace {

TEST(DesktopEntryTest, QuotesTheProgramByTheExecRulesThenEscapesItForTheFile)
{
    // The expected values are raw strings, so each backslash shown is one character of the value:
    // a quote in the path ends up as backslash, backslash, quote.
    const struct {
        std::string_view program;
        std::string_view exec;
    } rows[] = {
        {"/usr/bin/brimlet", "/usr/bin/brimlet"},
        {"/opt/My Apps/brimlet", R"("/opt/My Apps/brimlet")"},
        {R"(/home/a/it's "odd"/brimlet)", R"("/home/a/it's \\"odd\\"/brimlet")"},
        {"/home/a/$HOME/`x`/brimlet", R"("/home/a/\\$HOME/\\`x\\`/brimlet")"},
        // A backslash is escaped twice: once inside the quotes, once more for the file.
        {R"(/tmp/back\slash/brimlet)", R"("/tmp/back\\\\slash/brimlet")"},
        {"/tmp/100%/brimlet", "/tmp/100%%/brimlet"},
        {"/tmp/a b%c/brimlet", R"("/tmp/a b%%c/brimlet")"},
        {"/tmp/semi;colon/brimlet", R"("/tmp/semi;colon/brimlet")"},
        {"/tmp/line\nbreak/brimlet", "\"/tmp/line\\nbreak/brimlet\""},
        {"/tmp/~user/(x)/brimlet", R"("/tmp/~user/(x)/brimlet")"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.program);
        EXPECT_EQ(desktopEntryExec(row.program), row.exec);
    }
}

TEST(DesktopEntryTest, AnEntryIsAnApplicationStartingTheProgramAlone)
{
    // The entry is these five lines in this order, each ending in a newline, with Exec quoted as
    // in the table above.
    EXPECT_EQ(autostartEntry("/opt/My Apps/brimlet"),
        "[Desktop Entry]\nType=Application\nName=Brimlet\nExec=\"/opt/My Apps/brimlet\"\n"
        "Terminal=false\n");
}

} // namespace
} // namespace brimlet
