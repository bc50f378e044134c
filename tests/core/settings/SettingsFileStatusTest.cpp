/*
 * Checks settingsFileNotice, which turns a SettingsFileStatus into the message shown to the user.
 * The status holds a problem, the settings file, an optional path the file was kept aside as, and
 * an optional error code. Each row lists fragments the notice must contain and fragments it must
 * not, so the wording around them can change freely. A status with no problem must give an empty
 * notice.
 */
#include "core/settings/SettingsFileStatus.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace brimlet {
namespace {

using Problem = SettingsFileStatus::Problem;

TEST(SettingsFileStatusTest, TheNoticeSaysWhatIsWrongWithWhichFileAndWhatToDo)
{
    const std::filesystem::path file = "/home/ann/.config/Brimlet/settings.json";
    const std::filesystem::path aside = "/home/ann/.config/Brimlet/settings.json.corrupt.1";
    // A generic-category code, whose message is the system's text, such as Permission denied or No
    // space left on device.
    const auto error = [](std::errc code) { return std::make_error_code(code); };
    // Codes that mean the path is no regular file (directory, invalid argument, no such device)
    // get words of their own and advice to move the file, with the raw system text left out. Other
    // codes show their message in parentheses with advice that fits it. A status with no code must
    // not leave empty parentheses.
    const struct {
        const char *name;
        SettingsFileStatus status;
        std::vector<std::string> says;
        std::vector<std::string> doesNotSay;
    } rows[] = {
        {"a folder in its place", {Problem::Unreadable, file, {}, error(std::errc::is_a_directory)},
            {file.string(), "cannot read", "(it is a folder)", "default settings",
                "only until it quits", "Move it out of the way, then restart Brimlet."},
            {"Is a directory"}},
        {"a pipe in its place", {Problem::Unreadable, file, {}, error(std::errc::invalid_argument)},
            {"(it is not a regular file)", "Move it out of the way"}, {"Invalid argument"}},
        {"a socket in its place",
            {Problem::Unreadable, file, {}, error(std::errc::no_such_device_or_address)},
            {"(it is not a regular file)", "Move it out of the way"}, {}},
        {"no permission to read",
            {Problem::Unreadable, file, {}, error(std::errc::permission_denied)},
            {file.string(), "(Permission denied)", "Let your user read and write it"}, {"Move it"}},
        {"a disk error", {Problem::Unreadable, file, {}, error(std::errc::io_error)},
            {"(Input/output error)", "Mend or remove it, then restart Brimlet."}, {}},
        {"no settings object yet kept aside", {Problem::NotSettings, file, {}, {}},
            {file.string(), "holds no settings", "default settings", "change a setting here",
                "\".corrupt\""},
            {"()"}},
        {"kept aside", {Problem::SetAside, file, aside, {}},
            {file.string(), "kept as " + aside.string(), "Set again here"}, {}},
        {"a full disk", {Problem::NotSaved, file, {}, error(std::errc::no_space_on_device)},
            {file.string(), "cannot save", "(No space left on device)", "only until it quits",
                "Free some space on the disk."},
            {"kept as"}},
        {"a folder not ours", {Problem::NotSaved, file, {}, error(std::errc::permission_denied)},
            {"Let your user write to /home/ann/.config/Brimlet."}, {}},
        {"a failed move, reason unknown, after keeping the old file aside",
            {Problem::NotSaved, file, aside, {}},
            {"Check that /home/ann/.config/Brimlet is a folder you can write to.",
                "kept as " + aside.string()},
            {"()"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const std::string notice = settingsFileNotice(row.status);
        for (const auto &part : row.says) {
            // On a miss the fragment and the whole notice are printed, so the wording can be
            // compared by eye.
            EXPECT_NE(notice.find(part), std::string::npos) << part << "\n" << notice;
        }
        for (const auto &part : row.doesNotSay) {
            EXPECT_EQ(notice.find(part), std::string::npos) << part << "\n" << notice;
        }
    }
    // No problem gives an empty notice, whatever path the status holds.
    EXPECT_EQ(settingsFileNotice({Problem::None, file, {}, {}}), "");
}

} // namespace
} // namespace brimlet
