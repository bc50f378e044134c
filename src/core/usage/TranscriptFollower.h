#pragma once

#include "core/Clock.h"
#include "core/Scheduler.h"
#include "core/usage/DayCalendar.h"
#include "core/usage/FolderTreeWatcher.h"
#include "core/usage/TranscriptFiles.h"
#include "core/usage/TranscriptListing.h"
#include "core/usage/TranscriptReader.h"

#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <unordered_map>
#include <utility>
#include <vector>

namespace brimlet {

/// Follows one agent's transcripts for today: reads them whole once in the background, then
/// reads only what each one gained. The lines an agent cares about are gathered into a `Batch`
/// (constructed from the calendar, fed with add(line)), which the agent's monitor applies.
///
/// With a watcher, a refresh looks only at the files the kernel says changed, and lists every
/// folder again only when the watcher cannot tell (the first time, after an overflow, when a
/// folder appears or cannot be watched); without one, every refresh lists them all. Both give
/// the same results. Main thread only.
template <typename Batch> class TranscriptFollower
{
public:
    /// Applies a batch read in the background: a new file's first read, or the whole day's.
    using Apply = std::function<void(Batch &batch)>;

    /// The ports must outlive the follower, \p files also any read it started in the background.
    /// \p watcher may be null.
    TranscriptFollower(std::filesystem::path folder, TranscriptReader::Markers markers,
        TranscriptFiles &files, FolderTreeWatcher *watcher, Clock &clock, Scheduler &scheduler,
        DayCalendar calendar, Apply apply)
        : m_folder(std::move(folder)), m_markers(std::move(markers)), m_files(files),
          m_watcher(watcher), m_clock(clock), m_scheduler(scheduler), m_calendar(calendar),
          m_apply(std::move(apply))
    {
    }
    TranscriptFollower(const TranscriptFollower &) = delete;
    TranscriptFollower &operator=(const TranscriptFollower &) = delete;

    /// Reads today's transcripts whole in the background, applies them and marks the follower
    /// loaded. \p done runs on the main thread afterwards (later on every path, also when a load
    /// was already done or under way); it is dropped if the follower goes away first.
    void load(std::function<void()> done)
    {
        if (done) {
            if (m_loaded) {
                m_notices.push_back(m_scheduler.after(Seconds(0), std::move(done)));
            } else {
                m_waiters.push_back(std::move(done));
            }
        }
        if (m_loaded || m_loadTask.isActive()) {
            return;
        }
        // Watched before listing, so whatever changes after the listing is told.
        if (m_watcher && !m_watch) {
            m_watch = m_watcher->watch(m_folder, TranscriptReader::kDeepestLevel);
        }
        std::vector<std::filesystem::path> paths;
        for (auto &file : TranscriptReader::transcripts(
                 m_files, m_folder, m_calendar.startOfDay(m_clock.now()))) {
            paths.push_back(std::move(file.path));
        }
        m_loadTask = m_scheduler.background(readWhole(std::move(paths)), [this](FirstRead result) {
            for (auto &[key, position] : result.positions) {
                m_offsets.insert_or_assign(key, position);
            }
            m_loaded = true;
            m_apply(result.batch);
            for (auto &waiter : std::exchange(m_waiters, {})) {
                waiter();
            }
        });
    }
    bool isLoaded() const { return m_loaded; }

    /// What the transcripts gained since the last look, with first reads of new transcripts
    /// started in the background; an empty batch before load() has completed.
    Batch refresh()
    {
        Batch batch(m_calendar);
        if (!m_loaded) {
            return batch;
        }
        const Date now = m_clock.now();
        const Date since = m_calendar.startOfDay(now);
        auto changes = m_watch ? m_watch->take() : FolderTreeChanges{true, {}};
        auto recheck = std::exchange(m_recheck, {});
        if (changes.rescan || !m_listed) {
            m_listed = true;
            for (const auto &file : m_listing.transcripts(m_files, m_folder, since, now)) {
                follow(file, batch);
            }
            return batch;
        }
        for (auto &path : changes.files) {
            recheck.insert(std::move(path));
        }
        for (const auto &path : recheck) {
            const auto name = path.filename().string();
            if (!TranscriptReader::isTranscriptName(name) || name.front() == '.') {
                continue;
            }
            const auto details = m_files.details(path);
            if (details && details->kind == FolderEntry::Kind::File && details->modified
                && *details->modified >= since) {
                follow({path, *details->modified, details->size, details->identity}, batch);
            }
        }
        return batch;
    }

private:
    struct FirstRead {
        Batch batch;
        std::vector<std::pair<std::string, TranscriptPosition>> positions;
    };

    /// Background work reading \p paths whole.
    auto readWhole(std::vector<std::filesystem::path> paths) const
    {
        return [&files = m_files, calendar = m_calendar, markers = m_markers,
                   paths = std::move(paths)] {
            FirstRead result{Batch(calendar), {}};
            for (const auto &path : paths) {
                auto position = TranscriptReader::readLines(files, path, std::nullopt, markers,
                    [&](std::string_view line) { result.batch.add(line); });
                result.positions.emplace_back(path.string(), position);
            }
            return result;
        };
    }

    void follow(const TranscriptFile &file, Batch &batch)
    {
        const std::string key = file.path.string();
        if (const auto known = m_offsets.find(key); known != m_offsets.end()) {
            if (file.isUnchangedSince(known->second)) {
                return; // nothing new: spare the open
            }
            known->second = TranscriptReader::readLines(m_files, file.path, known->second,
                m_markers, [&](std::string_view line) { batch.add(line); });
        } else if (!m_pending.contains(key)) {
            m_pending[key] =
                m_scheduler.background(readWhole({file.path}), [this](FirstRead result) {
                    for (auto &[path, position] : result.positions) {
                        // A position stored meanwhile is newer than this read.
                        m_offsets.try_emplace(path, position);
                        m_pending.erase(path);
                        // What was written while it was read was told to nobody.
                        m_recheck.insert(path);
                    }
                    m_apply(result.batch);
                });
        }
    }

    const std::filesystem::path m_folder;
    const TranscriptReader::Markers m_markers;
    TranscriptFiles &m_files;
    FolderTreeWatcher *const m_watcher;
    Clock &m_clock;
    Scheduler &m_scheduler;
    const DayCalendar m_calendar;
    const Apply m_apply;

    std::unique_ptr<FolderTreeWatch> m_watch;
    TranscriptListing m_listing;
    bool m_listed = false;
    std::unordered_map<std::string, TranscriptPosition> m_offsets;
    std::set<std::filesystem::path> m_recheck;
    bool m_loaded = false;
    Task m_loadTask;
    std::vector<std::function<void()>> m_waiters;
    std::unordered_map<std::string, Task> m_pending;
    std::vector<Task> m_notices;
};

} // namespace brimlet
