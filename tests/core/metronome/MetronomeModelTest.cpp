/*
 * Drives a metronome model against a fake clock, scheduler, player, settings store and sleep
 * notifier, and checks the exact sample of every queued click. The Rig builds the fakes first and
 * makes the model only on demand, so stored settings are in place before the model reads them.
 * Advancing the manual scheduler moves the clock and runs the model's pending loop passes, and
 * once started the fake player's timeline follows that clock. The numbers imply 48 000 samples a
 * second: the 0.1 s lead is 4800 samples, and a beat at 120 bpm is 24 000 samples. Results are
 * read from the player's record of scheduled clicks, accents, volumes and start and stop counts.
 */
#include "core/metronome/MetronomeModel.h"

#include "core/settings/MemorySettingsStore.h"
#include "core/settings/SettingsKeys.h"
#include "support/FakeClock.h"
#include "support/FakeHapticFeedback.h"
#include "support/FakeMetronomePlayer.h"
#include "support/FakeSleepNotifier.h"
#include "support/ManualScheduler.h"

#include <gtest/gtest.h>

#include <limits>
#include <optional>
#include <vector>

namespace brimlet {
namespace {

using namespace std::chrono_literals;

/// Everything a model needs, on fakes; the model is made on demand so stored settings can be
/// put in place first.
struct Rig {
    // The stored dictionary becomes the store's content before defaults are registered; the
    // settings-reading test expects stored() to still equal that dictionary, so registering
    // defaults does not write stored values.
    explicit Rig(SettingsDictionary stored = {}) : settings(std::move(stored))
    {
        SettingsKeys::registerDefaults(settings);
    }

    MetronomeModel &make()
    {
        // Emplacing destroys any earlier model and builds a new one; the counters keep what they
        // held, and the connections are moved to the new model's signals.
        model.emplace(settings, player, scheduler, clock, sleep);
        changeConnection = model->onChange.connect([this] { ++changes; });
        propertyConnection = model->onPropertyChange.connect([this] { ++propertyChanges; });
        return *model;
    }

    /// Starts with the player's timeline at \p sample and moving with the clock.
    MetronomeModel &startAt(std::int64_t sample)
    {
        // The position is set before start, because start queues the first click relative to it.
        player.setCurrentSample(sample);
        player.followClock();
        // An existing model is reused, so a test can make it, change the fakes, and then start
        // that same model.
        if (!model) {
            make();
        }
        model->start();
        return *model;
    }

    // With no accent given, every scheduled click is returned; with one, only clicks of that
    // accent, in the order they were scheduled.
    std::vector<std::int64_t> samples(std::optional<ClickAccent> accent = std::nullopt) const
    {
        std::vector<std::int64_t> result;
        for (const auto &click : player.scheduled()) {
            if (!accent || click.accent == *accent) {
                result.push_back(click.sample);
            }
        }
        return result;
    }

    // The scheduler and player are built from this clock, so it must be declared before them.
    FakeClock clock;
    ManualScheduler scheduler{clock};
    MemorySettingsStore settings;
    FakeMetronomePlayer player{clock};
    FakeSleepNotifier sleep;
    // Declared after every fake, so it is destroyed before them; the connections, declared last,
    // are destroyed before the model.
    std::optional<MetronomeModel> model;
    int changes = 0;
    int propertyChanges = 0;
    Connection changeConnection;
    Connection propertyConnection;
};

/// Sample times of beats \p first to \p last at a steady tempo from \p start.
std::vector<std::int64_t> beats(
    std::int64_t start, std::int64_t spacing, int first, int last, int step = 1)
{
    std::vector<std::int64_t> result;
    // Beat n lands at start + spacing * n; a step of 3 picks out the downbeats of 3/4.
    for (int beat = first; beat <= last; beat += step) {
        result.push_back(start + spacing * beat);
    }
    return result;
}

TEST(MetronomeModelTest, StartQueuesTheBeatsOfTheNextHalfSecondAfterALeadOfATenth)
{
    const struct {
        int bpm;
        std::vector<std::int64_t> expected;
    } rows[] = {
        {120, {104800}},
        {300, {104800, 114400, 124000}},
        {30, {104800}},
    };
    // The player is at 100 000, so beat 0 falls 4800 later at 104 800 and the window ends at 124
    // 000; at 300 bpm beats are 9600 apart, so three fit, while at 120 and 30 bpm only beat 0
    // does.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.bpm);
        Rig rig({{"metronomeBPM", std::int64_t{row.bpm}}});
        auto &model = rig.startAt(100000);
        EXPECT_TRUE(model.isRunning());
        EXPECT_EQ(rig.samples(), row.expected);
        EXPECT_EQ(rig.samples(ClickAccent::Accented), std::vector<std::int64_t>{104800});
        // Starting fires onChange exactly once and sends the volume 0.8 to the player.
        EXPECT_EQ(rig.changes, 1);
        EXPECT_EQ(rig.player.volumes(), std::vector<float>{0.8F});
    }
}

TEST(MetronomeModelTest, KeepsClicksQueuedAheadOnExactSamplesWhileRunning)
{
    Rig rig({{"metronomeSignature", std::string("3/4")}});
    rig.startAt(0);
    rig.scheduler.advance(5s);
    // 5 s in, the player is at 240 000 and everything up to 264 000 is queued: beats 0 to 10.
    EXPECT_EQ(rig.samples(), beats(4800, 24000, 0, 10));
    // In 3/4 every third beat from beat 0 is accented.
    EXPECT_EQ(rig.samples(ClickAccent::Accented), beats(4800, 24000, 0, 9, 3));
    // Index 0 is skipped because start queues beat 0 only 4800 ahead; every later click must be
    // queued by a loop pass between 19 200 and 24 000 samples (0.4 to 0.5 s) before it plays.
    for (std::size_t i = 1; i < rig.player.scheduled().size(); ++i) {
        const auto lead = rig.player.scheduled()[i].sample - *rig.player.scheduledAt()[i];
        EXPECT_GE(lead, 19200) << "click " << i << " queued too late";
        EXPECT_LE(lead, 24000) << "click " << i;
    }

    // Accents follow the setting as beats are queued: off, then on again from the next downbeat.
    rig.settings.set("metronomeAccent", false);
    // Clearing the record leaves only the clicks queued from here on.
    rig.player.clearRecord();
    rig.scheduler.advance(1.5s); // queues beats 11 to 13
    EXPECT_EQ(rig.samples(), beats(4800, 24000, 11, 13));
    EXPECT_TRUE(rig.samples(ClickAccent::Accented).empty());
    rig.settings.set("metronomeAccent", true);
    rig.scheduler.advance(1.5s); // beats 14 to 16; 15 starts a bar
    // The bar count ran on while accents were off: 15 is a multiple of 3, so it starts a bar.
    EXPECT_EQ(rig.samples(ClickAccent::Accented), beats(4800, 24000, 15, 15));
}

TEST(MetronomeModelTest, SkipsBeatsThatPassedWhileTheMainThreadStalled)
{
    Rig rig;
    rig.startAt(0);
    // The player runs on for three seconds without a loop pass.
    rig.player.setCurrentSample(144000);
    rig.player.followClock();
    rig.scheduler.advance(0.1s); // the pass sees 148 800: beats 2 to 5 have passed
    // Beat 6 at 148 800 falls exactly on the position and is still queued, along with beat 7 at
    // 172 800 inside the window; the passed beats get no clicks, not even late ones.
    EXPECT_EQ(rig.samples(), (std::vector<std::int64_t>{4800, 148800, 172800}));
}

TEST(MetronomeModelTest, TempoChangeWhileRunningKeepsTheLastQueuedBeatAndTheBarCount)
{
    Rig rig;
    auto &model = rig.startAt(0);
    rig.scheduler.advance(1s); // beats 0 to 2 queued; beat 3 would be at 76 800
    // At 60 bpm a beat is 48 000 samples, measured from the last queued beat rather than from the
    // clock.
    model.setBpm(60);
    // 4 s in all puts the player at 192 000 and the window end at 216 000, which takes 196 800 but
    // not 244 800.
    rig.scheduler.advance(3s);
    // Beat 2 stays at 52 800; from there a beat is 48 000 samples.
    const std::vector<std::int64_t> expected = {4800, 28800, 52800, 100800, 148800, 196800};
    EXPECT_EQ(rig.samples(), expected);
    // Beat 4 is still the first of a bar in 4/4.
    EXPECT_EQ(rig.samples(ClickAccent::Accented), (std::vector<std::int64_t>{4800, 148800}));
    // setBpm also stores the new tempo.
    EXPECT_EQ(rig.settings.intValue("metronomeBPM"), 60);
}

TEST(MetronomeModelTest, SignatureChangeMakesTheFirstUnqueuedBeatADownbeat)
{
    Rig rig;
    auto &model = rig.startAt(0);
    rig.scheduler.advance(2.2s); // beats 0 to 5 queued
    ASSERT_EQ(rig.samples(), beats(4800, 24000, 0, 5));
    const int changesBefore = rig.changes;
    model.setSignature({3, 4});
    // 5.2 s in all puts the window end at 273 600, so beats up to 11 at 268 800 are queued.
    rig.scheduler.advance(3s);
    // Beats 0 to 5 keep their 4/4 accents, so 100 800 stays accented; beat 6 at 148 800 opens the
    // first 3/4 bar and beat 9 at 220 800 the next.
    EXPECT_EQ(rig.samples(ClickAccent::Accented),
        (std::vector<std::int64_t>{4800, 100800, 148800, 220800}));
    EXPECT_EQ(rig.settings.textValue("metronomeSignature"), "3/4");
    EXPECT_EQ(rig.changes, changesBefore) << "a signature change is not reported to the owner";

    // Cycling from 3/4 gives 4/4.
    model.cycleSignature();
    EXPECT_EQ(model.signature(), (TimeSignature{4, 4}));
}

TEST(MetronomeModelTest, TempoAssignmentsAreClampedStoredAndReported)
{
    Rig rig;
    auto &model = rig.make();
    // With nothing stored the tempo is 120.
    EXPECT_EQ(model.bpm(), 120);

    model.setBpm(90);
    EXPECT_EQ(rig.settings.storedValue("metronomeBPM"), SettingValue{std::int64_t{90}});
    EXPECT_EQ(rig.changes, 1);
    EXPECT_EQ(rig.propertyChanges, 1);
    // Setting the tempo while stopped does not start the player.
    EXPECT_EQ(rig.player.startCount(), 0);

    const struct {
        int delta;
        int bpm;
    } rows[] = {{+5, 95}, {-500, 30}, {+1000, 300}, {+1, 300}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.delta);
        // Removing the stored value first shows that each adjust writes, even when the tempo stays
        // put, as in the +1 row at 300.
        rig.settings.remove("metronomeBPM");
        const int changes = rig.changes;
        const int propertyChanges = rig.propertyChanges;
        const int before = model.bpm();
        // Adjustments clamp to 30..300: 95 - 500 gives 30 and 30 + 1000 gives 300.
        model.adjust(row.delta);
        EXPECT_EQ(model.bpm(), row.bpm);
        // Written and reported even at a bound; observers hear only of a new value.
        EXPECT_EQ(rig.settings.storedValue("metronomeBPM"), SettingValue{std::int64_t{row.bpm}});
        EXPECT_EQ(rig.changes, changes + 1);
        EXPECT_EQ(rig.propertyChanges, propertyChanges + (before != row.bpm ? 1 : 0));
    }
    // A negative tempo clamps to the lower bound too.
    model.setBpm(-7);
    EXPECT_EQ(model.bpm(), 30);
}

TEST(MetronomeModelTest, TempoChangesGiveOneHapticOnlyWhenTheTempoMoved)
{
    Rig rig;
    auto &model = rig.make();
    FakeHapticFeedback haptic;
    const struct {
        int from;
        int steps;
        int to;
        int haptics;
    } rows[] = {
        {298, 3, 300, 1},
        {300, 1, 300, 0},
        {300, 5, 300, 0},
        {30, -1, 30, 0},
        {31, -4, 30, 1},
        {120, -1, 119, 1},
    };
    // Each row resets the tempo and zeroes the counter; 298 moved three steps stops at 300 yet
    // gives one haptic, while steps pushing against a bound give none.
    for (const auto &row : rows) {
        SCOPED_TRACE(testing::Message() << row.from << " by " << row.steps);
        model.setBpm(row.from);
        haptic.alignments = 0;
        model.changeTempo(row.steps, haptic);
        EXPECT_EQ(model.bpm(), row.to);
        EXPECT_EQ(haptic.alignments, row.haptics);
    }
}

TEST(MetronomeModelTest, TapTempoSetsTheTempoFromTheSecondTap)
{
    Rig rig({{"metronomeBPM", std::int64_t{100}}});
    auto &model = rig.make();
    // The first tap only begins a series: the tempo stays 100 and no change is reported.
    model.tap();
    EXPECT_EQ(model.bpm(), 100);
    EXPECT_EQ(rig.changes, 0);
    rig.clock.advance(0.5s);
    // One 0.5 s interval gives 120 bpm.
    model.tap();
    EXPECT_EQ(model.bpm(), 120);
    // A stop in between does not end the series: 0.75 s over two intervals.
    model.start();
    model.stop();
    rig.clock.advance(0.25s);
    model.tap();
    // 0.75 s over two intervals is 0.375 s a beat, and 60 / 0.375 = 160.
    EXPECT_EQ(model.bpm(), 160);
}

TEST(MetronomeModelTest, SilenceQueuesNothingButKeepsCountingBeats)
{
    Rig rig({{"metronomeSound", std::string("silent")}});
    auto &model = rig.startAt(0);
    EXPECT_EQ(model.currentBeat(), std::nullopt); // beat 0 is 0.1 s away
    rig.scheduler.advance(0.1s);
    EXPECT_EQ(model.currentBeat(), 0);
    rig.scheduler.advance(1.5s); // heard 76 800: beat 3
    EXPECT_EQ(model.currentBeat(), 3);
    rig.scheduler.advance(0.5s);
    // 2.1 s puts the player at 100 800, beat 4, which is reported as position 0 of the next 4/4
    // bar.
    EXPECT_EQ(model.currentBeat(), 0);
    // Silence still runs the loop and counts beats, but hands the player no clicks.
    EXPECT_TRUE(rig.player.scheduled().empty());
}

TEST(MetronomeModelTest, HeardBeatAndPhaseAllowForTheOutputLatency)
{
    Rig rig;
    auto &model = rig.make();
    EXPECT_EQ(model.currentBeat(), std::nullopt);
    EXPECT_EQ(model.beatPhase(), std::nullopt);

    // startAt reuses this model, so the latency is already set when it starts.
    rig.player.setOutputLatency(600);
    rig.startAt(0);
    const struct {
        Seconds at;
        std::optional<int> beat;
        std::optional<double> phase;
    } rows[] = {
        {0s, std::nullopt, std::nullopt}, // heard -600, before beat 0 at 4800
        {0.125s, 0, 600.0 / 48000}, // heard 5400
        {0.2s, 0, 4200.0 / 48000}, {0.7s, 1, 4200.0 / 48000},
        {2.2s, 0, 4200.0 / 48000}, // beat 4 starts the second bar
    };
    // Rows are cumulative: each advances only by the gap since the previous row.
    Seconds now{0};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.at.count());
        rig.scheduler.advance(row.at - now);
        now = row.at;
        EXPECT_EQ(model.currentBeat(), row.beat);
        const auto phase = model.beatPhase();
        ASSERT_EQ(phase.has_value(), row.phase.has_value());
        if (phase) {
            EXPECT_EQ(phase->inBar, row.beat);
            // The heard sample is the position minus the latency: at 0.7 s, 33 600 - 600 = 33 000,
            // which is 4200 past beat 1 at 28 800, and 4200 / 48 000 s into the beat.
            EXPECT_NEAR(phase->secondsIntoBeat.count(), *row.phase, 1e-9);
        }
    }
    model.stop();
    // Stopping clears the heard beat.
    EXPECT_EQ(model.currentBeat(), std::nullopt);
}

TEST(MetronomeModelTest, WithoutRenderTimeTheLoopCountsFromTheFirstBeat)
{
    Rig rig;
    auto &model = rig.make();
    model.start(); // the player has no position yet
    // With no player position the window is measured from beat 0 at 4800, so beat 1 at 28 800 is
    // queued as well, and no beat counts as heard.
    EXPECT_EQ(rig.samples(), (std::vector<std::int64_t>{4800, 28800}));
    EXPECT_EQ(model.currentBeat(), std::nullopt);
}

TEST(MetronomeModelTest, AFailedStartLeavesTheMetronomeStopped)
{
    Rig rig;
    rig.player.setFailing(true);
    auto &model = rig.make();
    model.start();
    EXPECT_FALSE(model.isRunning());
    // A failed start leaves no loop pass pending and no click queued.
    EXPECT_EQ(rig.changes, 2); // the stop, then the failed start
    EXPECT_EQ(rig.propertyChanges, 0);
    EXPECT_EQ(rig.scheduler.pendingCount(), 0U);
    EXPECT_TRUE(rig.player.scheduled().empty());
    // A preview also starts nothing while the player fails.
    model.preview();
    EXPECT_TRUE(rig.player.scheduled().empty());

    rig.player.setFailing(false);
    model.toggle();
    EXPECT_TRUE(model.isRunning());
    // Stopping through toggle halts the player and cancels the pending loop pass.
    model.toggle();
    EXPECT_FALSE(model.isRunning());
    EXPECT_FALSE(rig.player.isPlaying());
    EXPECT_EQ(rig.scheduler.pendingCount(), 0U);
}

TEST(MetronomeModelTest, SleepStopsAndAConfigurationChangeRestartsOnADownbeat)
{
    Rig rig;
    auto &model = rig.make();
    rig.player.changeConfiguration(); // while stopped: nothing
    EXPECT_EQ(rig.player.startCount(), 0);

    rig.startAt(0);
    rig.scheduler.advance(1s);
    rig.player.clearRecord();
    // 1 s in, the player is at 48 000; a configuration change while running stops and restarts the
    // player instead of ending the metronome.
    rig.player.changeConfiguration();
    EXPECT_TRUE(model.isRunning());
    EXPECT_EQ(rig.player.startCount(), 2);
    EXPECT_EQ(rig.player.stopCount(), 1);
    // The player is at 48 000: the new first beat is a downbeat at 52 800.
    ASSERT_FALSE(rig.player.scheduled().empty());
    // 48 000 plus the 4800 lead gives 52 800, where old beat 2 lay unaccented; after the restart
    // it opens a bar.
    EXPECT_EQ(rig.player.scheduled().front(),
        (FakeMetronomePlayer::Click{MetronomeSound::Click, ClickAccent::Accented, 52800}));

    const int changes = rig.changes;
    // A sleep notice stops the model and the player, fires one onChange and leaves nothing
    // pending.
    rig.sleep.announceSleep();
    EXPECT_FALSE(model.isRunning());
    EXPECT_FALSE(rig.player.isPlaying());
    EXPECT_EQ(rig.changes, changes + 1);
    EXPECT_EQ(rig.scheduler.pendingCount(), 0U);
}

TEST(MetronomeModelTest, PreviewPlaysTwoClicksAndStopsUnlessStartedMeanwhile)
{
    Rig rig({{"metronomeSound", std::string("woodblock")}});
    auto &model = rig.make();
    rig.player.setCurrentSample(1000);
    // The first click is at 1000 + 4800 and the second 16 800 samples (0.35 s) later, and only the
    // first is accented; a preview reports no change and does not count as running.
    model.preview();
    EXPECT_EQ(rig.player.scheduled(),
        (std::vector<FakeMetronomePlayer::Click>{
            {MetronomeSound::Woodblock, ClickAccent::Accented, 5800},
            {MetronomeSound::Woodblock, ClickAccent::Normal, 22600}}));
    EXPECT_FALSE(model.isRunning());
    EXPECT_EQ(rig.changes, 0);
    rig.scheduler.advance(0.89s);
    EXPECT_TRUE(rig.player.isPlaying());
    // The player stops between 0.89 and 0.91 s after the preview began.
    rig.scheduler.advance(0.02s);
    EXPECT_FALSE(rig.player.isPlaying());

    // Started within the preview: the preview's end leaves the audio alone.
    model.preview();
    rig.scheduler.advance(0.5s);
    model.start();
    rig.scheduler.advance(1s);
    // 1.5 s in, well past the preview's end, the started metronome is still playing.
    EXPECT_TRUE(rig.player.isPlaying());
    const int starts = rig.player.startCount();
    rig.player.clearRecord();
    model.preview(); // nothing while running
    EXPECT_EQ(rig.player.startCount(), starts);
    model.stop();

    // A second preview is not cut short by the first one's end.
    rig.settings.set("metronomeAccent", false);
    model.preview();
    // The second preview comes 0.7 s after the first; at 1.2 s the first one's end has passed and
    // playback goes on, and by 1.7 s the second one's end stops it.
    rig.scheduler.advance(0.7s);
    model.preview();
    rig.scheduler.advance(0.5s);
    EXPECT_TRUE(rig.player.isPlaying());
    rig.scheduler.advance(0.5s);
    EXPECT_FALSE(rig.player.isPlaying());
    // With accents off, neither preview click is accented.
    EXPECT_TRUE(rig.samples(ClickAccent::Accented).empty());

    model.setSound(MetronomeSound::Silent);
    const int startsBefore = rig.player.startCount();
    // With the silent sound, a preview starts nothing.
    model.preview();
    EXPECT_EQ(rig.player.startCount(), startsBefore);
}

TEST(MetronomeModelTest, ReadsStoredSettingsWithoutWritingAndFallsBackOnBadOnes)
{
    const struct {
        const char *name;
        SettingsDictionary stored;
        int bpm;
        TimeSignature signature;
        MetronomeSound sound;
    } rows[] = {
        {"nothing stored", {}, 120, {4, 4}, MetronomeSound::Click},
        {"valid",
            {{"metronomeBPM", std::int64_t{75}}, {"metronomeSignature", std::string("6/8")},
                {"metronomeSound", std::string("hihat")}},
            75, {6, 8}, MetronomeSound::Hihat},
        {"zero tempo", {{"metronomeBPM", std::int64_t{0}}}, 120, {4, 4}, MetronomeSound::Click},
        {"out of range",
            {{"metronomeBPM", std::int64_t{4000}}, {"metronomeSignature", std::string("12/8")}},
            300, {4, 4}, MetronomeSound::Click},
        {"wrong kinds",
            {{"metronomeBPM", std::string("fast")}, {"metronomeSignature", true},
                {"metronomeSound", std::string("Beep")}},
            120, {4, 4}, MetronomeSound::Click},
        {"negative", {{"metronomeBPM", std::int64_t{-80}}}, 30, {4, 4}, MetronomeSound::Click},
    };
    // Zero falls back to the default 120, while too large and negative tempos clamp to 300 and 30;
    // "12/8", values of the wrong kind and the capitalised "Beep" all fall back.
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        Rig rig(row.stored);
        const auto &model = rig.make();
        EXPECT_EQ(model.bpm(), row.bpm);
        EXPECT_EQ(model.signature(), row.signature);
        EXPECT_EQ(model.sound(), row.sound);
        // Reading never writes: afterwards the store holds exactly the given dictionary.
        EXPECT_EQ(rig.settings.stored(), row.stored);
    }
}

TEST(MetronomeModelTest, FollowsTheStoredSoundAndVolume)
{
    Rig rig;
    auto &model = rig.make();
    // The model follows sound changes in the store and raises one property notice.
    rig.settings.set("metronomeSound", "beep");
    EXPECT_EQ(model.sound(), MetronomeSound::Beep);
    EXPECT_EQ(rig.propertyChanges, 1);
    // An unknown sound falls back to click and is written back to the store.
    rig.settings.set("metronomeSound", "nonsense");
    EXPECT_EQ(model.sound(), MetronomeSound::Click);
    EXPECT_EQ(rig.settings.textValue("metronomeSound"), "click"); // written back

    model.setSound(MetronomeSound::Hihat);
    EXPECT_EQ(rig.settings.textValue("metronomeSound"), "hihat");

    rig.settings.set("metronomeVolume", 0.3);
    // Volume changes reach the player only while it runs.
    EXPECT_TRUE(rig.player.volumes().empty()) << "no volume while stopped";

    const struct {
        SettingValue stored;
        float volume;
    } rows[] = {
        {0.5, 0.5F},
        {1.7, 1.0F},
        {-3.0, 0.0F},
        {std::string("nan"), 0.0F},
        {std::numeric_limits<double>::infinity(), 0.0F},
    };
    rig.startAt(0);
    for (const auto &row : rows) {
        rig.player.clearRecord();
        // Each write sends one volume clamped to 0..1: 1.7 gives 1 and -3 gives 0, and a text
        // value or infinity gives 0.
        rig.settings.setValue("metronomeVolume", row.stored);
        ASSERT_FALSE(rig.player.volumes().empty());
        EXPECT_EQ(rig.player.volumes().back(), row.volume);
    }
}

TEST(MetronomeModelTest, ChangedSoundPlaysFromTheNextQueuedBeat)
{
    Rig rig;
    auto &model = rig.startAt(0);
    model.setSound(MetronomeSound::Beep);
    // Beat 0 was queued at start with the old sound; the next pass queues beat 1 with the new one.
    rig.scheduler.advance(0.1s);
    ASSERT_EQ(rig.player.scheduled().size(), 2U);
    EXPECT_EQ(rig.player.scheduled()[0].sound, MetronomeSound::Click);
    EXPECT_EQ(rig.player.scheduled()[1].sound, MetronomeSound::Beep);
}

TEST(MetronomeModelTest, DestroyingARunningModelStopsThePlayer)
{
    Rig rig;
    rig.startAt(0);
    // Resetting the optional destroys the running model, which stops the player; later scheduler
    // passes queue nothing, so only beat 0 remains.
    rig.model.reset();
    EXPECT_FALSE(rig.player.isPlaying());
    rig.scheduler.advance(1s);
    EXPECT_EQ(rig.player.scheduled().size(), 1U);
}

} // namespace
} // namespace brimlet
