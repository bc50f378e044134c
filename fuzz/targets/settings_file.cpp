// The settings file: whatever it holds, the save at the end keeps the user's data. A readable
// file comes back with every entry it had, an unreadable one is set aside byte for byte.

#include "FuzzSupport.h"
#include "MemoryFiles.h"

#include "core/json/JsonFields.h"
#include "core/settings/JsonSettingsStore.h"

using namespace brimlet;
using fuzz::require;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view text = fuzz::textOf(data, size);
    const std::filesystem::path file = "/home/ann/.config/Brimlet/settings.json";
    const std::string changedKey = "fuzz.changed";

    fuzz::MemoryFileSystem files;
    files.files[file] = std::string(text);
    {
        fuzz::IdleScheduler scheduler;
        JsonSettingsStore store(files, file, scheduler, {});
        store.registerDefaults({{"hoverDelay", 0.1}});
        store.value("hoverDelay");
        store.set(changedKey, std::int64_t(7));
    }

    const auto saved = json_fields::parseObject(files.files[file]);
    require(saved.has_value(), "the saved file is a JSON object");
    require(saved->value(changedKey, nlohmann::json()) == 7, "the changed value is saved");

    const auto before = json_fields::parseObject(text);
    if (!before) {
        auto aside = file;
        aside += ".corrupt";
        require(files.files.count(aside) == 1 && files.files[aside] == text,
            "an unreadable file is set aside unchanged");
        return 0;
    }
    for (const auto &[key, value] : before->items()) {
        if (key == changedKey) {
            continue;
        }
        const auto found = saved->find(key);
        require(found != saved->end() && *found == value, "every other entry is kept");
    }
    require(saved->size() == before->size() + (before->contains(changedKey) ? 0 : 1),
        "nothing is added but the change");
    return 0;
}
