/*
 * Turns the progress component into two record files and reads them back. Saving builds a
 * PlayerData or NumbersData from the component and hands its record to the files service; loading
 * goes through one shared template. PlayerDataReader puts a cache in front of that path for
 * frequent readers, keyed on the stamp of the file it last read.
 */
#include "progress/saving_system.h"

#include "platform/core/runtime.h"
#include "platform/storage/files.h"
#include "progress/saving_numbers.h"

namespace {

// Reads one record file; a missing file is logged with its path, a broken one was moved aside by the files service.
// `readStamp`, when given, receives the stamp of the file a record was read from.
template <class Data>
std::optional<Data> LoadSaveRecordFile(rt::Runtime& runtime, const std::string& path,
                                       rt::FileStamp* readStamp = nullptr) {
    rt::Files& files = runtime.GetFiles();
    if (!files.Exists(path)) {
        runtime.GetLog().Error("Save file not found in" + path);
        return std::nullopt;
    }
    const std::optional<rt::Record> record = files.LoadRecord(path, readStamp);
    if (!record) return std::nullopt;
    return Data::FromRecord(*record);
}

}  // namespace

std::string SavingSystem::PlayerPath(rt::Runtime& runtime) {
    return runtime.GetFiles().DataPath() + "/player.data";
}

void SavingSystem::SavePlayer(const SavingNumbers& numbers) {
    rt::Runtime& runtime = numbers.GetRuntime();
    runtime.GetFiles().SaveRecord(PlayerPath(runtime), PlayerData(numbers).ToRecord());
}

std::optional<PlayerData> SavingSystem::LoadPlayer(rt::Runtime& runtime) {
    return LoadSaveRecordFile<PlayerData>(runtime, PlayerPath(runtime));
}

std::optional<PlayerData> PlayerDataReader::Load(rt::Runtime& runtime) {
    if (!watch) {
        path = SavingSystem::PlayerPath(runtime);
        missingLine = "Save file not found in" + path;
        watch = std::make_unique<rt::EntryWatch>(runtime.GetFiles().DataPath(), "player.data");
    }
    const bool unchanged = !watch->MayHaveChanged();
    if (unchanged && stamp) return data;
    // Without a known stamp, a quiet watch can only vouch for a file already found missing. After
    // a failed read both marks are clear, so the file is examined again.
    if (!(unchanged && missing)) {
        missing = false;
        const std::optional<rt::FileStamp> now = runtime.GetFiles().Stamp(path);
        // The test of now comes first because two empty optionals compare equal, which would pass
        // off a missing file as unchanged.
        if (now && now == stamp) return data;
        stamp.reset();
        missing = !now;
    }
    if (missing) {
        runtime.GetLog().Error(missingLine);
        return std::nullopt;
    }
    rt::FileStamp read;
    const std::optional<PlayerData> loaded = LoadSaveRecordFile<PlayerData>(runtime, path, &read);
    if (!loaded) return std::nullopt;  // logged, or moved aside: read again next time
    // This is the stamp of the bytes actually read, not the earlier one in now: the file may have
    // been replaced between the two steps.
    stamp = read;
    data = *loaded;
    return loaded;
}

std::string NumSavingSystem::NumbersPath(rt::Runtime& runtime) {
    return runtime.GetFiles().DataPath() + "/numbers.data";
}

void NumSavingSystem::NumSaving(const SavingNumbers& numbers) {
    rt::Runtime& runtime = numbers.GetRuntime();
    runtime.GetFiles().SaveRecord(NumbersPath(runtime), NumbersData(numbers).ToRecord());
}

std::optional<NumbersData> NumSavingSystem::LoadPlayer(rt::Runtime& runtime) {
    return LoadSaveRecordFile<NumbersData>(runtime, NumbersPath(runtime));
}
