#include "core/agents/supportfolder/SavedStatusLine.h"

#include "core/agents/supportfolder/ClaudeHooksInstaller.h"
#include "core/agents/supportfolder/SetAside.h"
#include "core/agents/supportfolder/SupportFolderMemory.h"
#include "core/json/JsonFields.h"

#include <utility>

namespace brimlet {
namespace {

using Path = std::filesystem::path;

/// Writes \p contents to the saved status-line file \p file, recorded first: the folder's check
/// sets aside a saved file whose bytes are not those recorded.
void writeSaved(FileSystem &fileSystem, const Path &file, std::string_view contents,
    SupportFolderMemory &memory)
{
    if (!memory.record(fileSystem, file, contents)
        || !fileSystem.writeAtomically(file, contents, SupportDirectory::kDataMode)) {
        throw InstallError(InstallError::Reason::CannotWriteScripts);
    }
}

/// The command of a previous status line, when it is an object with a text command.
std::optional<std::string> wrappedCommand(const std::string &previous)
{
    const auto value = json_fields::parse(previous);
    if (!value.is_object()) {
        return std::nullopt;
    }
    const auto command = value.find("command");
    if (command == value.end() || !command->is_string()) {
        return std::nullopt;
    }
    return command->get<std::string>();
}

/// Moves the saved status-line file \p file out of the way of what an installation saves now,
/// \p next (nothing when it saves none there), unless it holds those bytes already as Brimlet
/// saved them: it may be the only copy of a status line of the user's (one a removal could not
/// move aside, or one the user replaced by hand). One that cannot be moved stops the
/// installation: the status-line script would run it, or a removal put it back, as if it were
/// what was saved now.
void keepAside(FileSystem &fileSystem, const Path &file, const std::optional<std::string> &next,
    SavedStatusLine::Folder folder, SupportFolderMemory &memory)
{
    const auto status = fileSystem.linkStatus(file);
    if (!status) {
        return;
    }
    const auto judged = SavedStatusLine::judge(fileSystem, memory, file, *status, folder);
    if (next && judged.verified == next) {
        return;
    }
    if (!SetAside::move(fileSystem, file, judged.verified ? SetAside::kNotPutBack : judged.why)) {
        throw InstallError(InstallError::Reason::CannotWriteScripts);
    }
    memory.forget(fileSystem, file);
}

} // namespace

SavedStatusLine::Judgement SavedStatusLine::judge(FileSystem &fileSystem,
    SupportFolderMemory &memory, const Path &file, const FileStatus &status, Folder folder)
{
    // Its command runs as the user, and the setting goes back into Claude Code's settings.
    if (folder == Folder::OthersCould || SetAside::othersCouldHaveWritten(status)) {
        return {.why = SetAside::whyNotTrusted(status)};
    }
    if (status.kind != FileStatus::Kind::File) {
        return {.why = "not-a-file"};
    }
    // Asked first: with nobody writing, nobody but the user can change what is read below.
    const Writers writers = fileSystem.writers(file);
    auto contents = fileSystem.read(file);
    if (!contents) {
        return {.why = SetAside::kUnreadable, .writers = writers};
    }
    switch (memory.compare(fileSystem, file, *contents)) {
    case SupportFolderMemory::Record::Matches:
        return {.verified = std::move(contents), .writers = writers};
    case SupportFolderMemory::Record::Missing:
        if (memory.adopt(fileSystem, file, *contents)) {
            return {.verified = std::move(contents), .writers = writers};
        }
        // Whoever holds it may have written it: the name says so, where the kernel can tell.
        return {.why = writers == Writers::Some ? "kept-open" : "unverified", .writers = writers};
    case SupportFolderMemory::Record::Differs:
        return {.why = "changed", .writers = writers};
    case SupportFolderMemory::Record::Untrusted:
        return {.why = "unverified", .writers = writers};
    }
    return {.why = "unverified", .writers = writers};
}

void SavedStatusLine::save(FileSystem &fileSystem, const Path &supportDirectory,
    const std::optional<std::string> &previous, Folder folder, SupportFolderMemory &memory)
{
    const Path original = supportDirectory / SupportDirectory::kStatusLineOriginal;
    const Path wrapped = supportDirectory / SupportDirectory::kStatusLineWrapped;
    const auto command = previous ? wrappedCommand(*previous) : std::nullopt;
    // A command left from an earlier status line must not keep running in place of this one,
    // nor an earlier line go back in place of it; neither is deleted.
    keepAside(fileSystem, original, previous, folder, memory);
    keepAside(fileSystem, wrapped, command, folder, memory);
    if (previous) {
        writeSaved(fileSystem, original, *previous, memory);
    }
    if (command) {
        writeSaved(fileSystem, wrapped, *command, memory);
    }
}

} // namespace brimlet
