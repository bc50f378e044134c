#pragma once

#include "core/usage/TranscriptFiles.h"

namespace brimlet {

/// Transcript access on the real file system.
class PosixTranscriptFiles final : public TranscriptFiles
{
public:
    std::vector<FolderEntry> list(const Path &folder) const override;
    std::optional<FolderEntry> details(const Path &path) const override;
    std::unique_ptr<OpenedFile> open(const Path &file) const override;
};

} // namespace brimlet
