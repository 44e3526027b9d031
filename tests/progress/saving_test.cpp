// The save records and files, and the progress component's per-scene rules for writing them and banking coins.
#include "platform/storage/files.h"
#include "platform/storage/preferences.h"
#include "progress/player_data.h"
#include "progress/register_progress.h"
#include "progress/saving_numbers.h"
#include "progress/saving_system.h"

#include "harness.h"
#include "scene_json.h"
#include "text_file.h"
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

namespace rt::testing {
namespace {

namespace fs = std::filesystem;

// A scene of the given name holding the progress component with the given extra fields and an inactive game-over
// panel.
std::string SavingFixtureScene(const std::string& scene, nlohmann::json fields = nlohmann::json::object()) {
    // Set after the caller's fields, so the panel reference is there whatever they contain. The
    // panel starts inactive, and the banking tests switch it on to begin the banking.
    fields["death"] = "@Panel";
    return SceneText(scene, {ObjectEntry("Panel", {}, {}, {{"active", false}}),
                             ObjectEntry("Progress", {ComponentEntry("SavingNumbers", std::move(fields))})});
}

void WriteSaveBytes(const fs::path& path, const std::string& bytes) {
    // The folder may not exist yet, because these bytes are written before the game has saved
    // anything.
    fs::create_directories(path.parent_path());
    // Binary mode keeps the bytes exactly as given. The stream is a temporary, so the file is
    // closed at the end of this statement and complete before a test loads it.
    std::ofstream(path, std::ios::binary) << bytes;
}

// A PlayerData with its fields in declaration order; missing ones stay 0.
PlayerData PlayerRecordOf(std::initializer_list<int32_t> values) {
    PlayerData d;
    // The position in this table decides which field a value goes to, so it must follow the
    // declaration order. For example, {1, 2} sets level to 1 and coins to 2 and leaves the other
    // nine at 0.
    int32_t* fields[] = {&d.level,
                         &d.coins,
                         &d.width,
                         &d.length,
                         &d.weaponPurchasedRifle,
                         &d.coinsSumShop,
                         &d.currentWeaponOccupid,
                         &d.currentWeaponOccupid2,
                         &d.currentWeaponOccupid3,
                         &d.currentWeaponOccupid4,
                         &d.weaponUsingIt};
    size_t i = 0;
    // There is one pointer for each of the eleven fields and the index is not checked, so callers
    // must pass eleven values at most.
    for (int32_t v : values)
        *fields[i++] = v;
    return d;
}

// A NumbersData with its fields in declaration order.
NumbersData NumbersRecordOf(int32_t a, int32_t b, int32_t c, int32_t d, int32_t e) {
    NumbersData n;
    n.currentWeaponOccupid = a;
    n.currentWeaponOccupid2 = b;
    n.currentWeaponOccupid3 = c;
    n.currentWeaponOccupid4 = d;
    n.weaponUsingIt = e;
    return n;
}

class Saving : public ::testing::Test {
protected:
    [[nodiscard]] std::string PlayerPath() { return SavingSystem::PlayerPath(h.Rt()); }
    [[nodiscard]] std::string NumbersPath() { return NumSavingSystem::NumbersPath(h.Rt()); }
    // The component is looked up anew at each call, so a scene holding "Progress" must be open
    // first.
    [[nodiscard]] SavingNumbers& Numbers() { return *h.At("Progress").GetComponent<SavingNumbers>(); }
    [[nodiscard]] std::vector<std::string> Infos() {
        std::vector<std::string> out;
        for (const auto& line : h.Rt().GetLog().Captured())
            if (!line.error) out.push_back(line.text);
        return out;
    }

    // Only the progress components are registered, so the save rules are tested without sound, ads
    // or enemies.
    Harness h{RegisterProgress};
};

// --- records ---

TEST(SaveRecords, PlayerDataWritesItsTypeAndElevenIntsInDeclarationOrderAndReadsThemBack) {
    // Each field gets a different number, so two fields exchanged on the way out or back could not
    // go unnoticed. The value expected at position i is i + 1.
    const PlayerData data = PlayerRecordOf({1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11});
    const Record record = data.ToRecord();
    EXPECT_EQ(record.typeName, "PlayerData");
    const std::vector<std::string> names{"level",
                                         "coins",
                                         "width",
                                         "length",
                                         "weaponPurchasedRifle",
                                         "coinsSumShop",
                                         "currentWeaponOccupid",
                                         "currentWeaponOccupid2",
                                         "currentWeaponOccupid3",
                                         "currentWeaponOccupid4",
                                         "weaponUsingIt"};
    // The loop below indexes the record's fields, so a wrong count must end the test before it.
    ASSERT_EQ(record.fields.size(), names.size());
    for (size_t i = 0; i < names.size(); ++i) {
        EXPECT_EQ(record.fields[i].name, names[i]);
        EXPECT_EQ(record.fields[i].value, RecordValue{static_cast<int32_t>(i + 1)});
    }
    EXPECT_EQ(PlayerData::FromRecord(record), data);
}

TEST(SaveRecords, NumbersDataWritesItsTypeAndFiveIntsInDeclarationOrderAndReadsThemBack) {
    // The first value is negative, so the round trip also shows that the sign survives.
    const NumbersData data = NumbersRecordOf(-1, 2, 3, 4, 5);
    const Record record = data.ToRecord();
    EXPECT_EQ(record.typeName, "NumbersData");
    ASSERT_EQ(record.fields.size(), 5u);
    EXPECT_EQ(record.fields[0].name, "currentWeaponOccupid");
    EXPECT_EQ(record.fields[4].name, "weaponUsingIt");
    EXPECT_EQ(NumbersData::FromRecord(record), data);
}

// A case is a change made to a valid record. It works on the generic Record, so the same change
// can be tried on both save types.
struct BadSaveRecordCase {
    const char* what;
    void (*spoil)(Record&);
};

class SaveRecordsRejected : public ::testing::TestWithParam<BadSaveRecordCase> {};

TEST_P(SaveRecordsRejected, AnythingButTheExactFieldsOfTheTypeReadsAsNothing) {
    // Each record starts out valid and is spoiled in one way, so the rejection can be traced to
    // that change alone.
    Record player = PlayerData{}.ToRecord();
    GetParam().spoil(player);
    EXPECT_FALSE(PlayerData::FromRecord(player).has_value());
    Record numbers = NumbersData{}.ToRecord();
    GetParam().spoil(numbers);
    EXPECT_FALSE(NumbersData::FromRecord(numbers).has_value());
}

// The changes touch positions 0 and 1 or the end of the list, which exist in both types. A text
// "7" must not be converted to a number, and two exchanged int fields must be refused although
// every name is still present.
INSTANTIATE_TEST_SUITE_P(
    Cases, SaveRecordsRejected,
    ::testing::Values(BadSaveRecordCase{"WrongTypeName", [](Record& r) { r.typeName = "Other"; }},
                      BadSaveRecordCase{"MissingField", [](Record& r) { r.fields.pop_back(); }},
                      BadSaveRecordCase{"ExtraField",
                                        [](Record& r) {
                                            // The added value is an int32_t like the real ones, so
                                            // it is the extra field and not a wrong value type
                                            // that gets the record refused.
                                            r.fields.push_back({"extra", int32_t{1}});
                                        }},
                      BadSaveRecordCase{"TextValue", [](Record& r) { r.fields[1].value = std::string("7"); }},
                      BadSaveRecordCase{"RenamedField", [](Record& r) { r.fields[0].name = "levels"; }},
                      BadSaveRecordCase{"SwappedFields", [](Record& r) { std::swap(r.fields[0], r.fields[1]); }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST(SaveRecords, TheOtherTypeIsNotTakenForEither) {
    EXPECT_FALSE(PlayerData::FromRecord(NumbersData{}.ToRecord()).has_value());
    EXPECT_FALSE(NumbersData::FromRecord(PlayerData{}.ToRecord()).has_value());
}

// --- files ---

TEST_F(Saving, AMissingSaveFileLogsItsFullPathAndLoadsAsNothing) {
    h.Open(SavingFixtureScene("Other"));
    EXPECT_FALSE(SavingSystem::LoadPlayer(h.Rt()).has_value());
    EXPECT_FALSE(NumSavingSystem::LoadPlayer(h.Rt()).has_value());
    EXPECT_EQ(PlayerPath(), h.Rt().GetFiles().DataPath() + "/player.data");
    // The expected lines follow the order of the two loads above. They are compared whole, so the
    // message must run straight into the path without a space.
    EXPECT_EQ(h.Errors(), (std::vector<std::string>{"Save file not found in" + PlayerPath(),
                                                    "Save file not found in" + NumbersPath()}));
}

TEST_F(Saving, TheSavedFilesHoldTheCopiedNumbersAndZeroWhereTheyAlwaysDo) {
    // The inputs are chosen so that a number copied from the wrong field shows up in the result.
    // The rifle field is 9 here, yet its saved value is expected to be 0.
    h.Open(SavingFixtureScene("Other", {{"sum", 17},
                                        {"currentlevelT", 2},
                                        {"width", 3},
                                        {"length", 4},
                                        {"weaponRiflePurchased", 9},
                                        {"coinsSumShopMenu", 6},
                                        {"currentWeaponOccupied", 7},
                                        {"currentWeaponOccupied2", 8},
                                        {"currentWeaponOccupied3", 9},
                                        {"currentWeaponOccupied4", 10},
                                        {"weaponUsingIt", 11}}));
    Numbers().SavePlayer();
    Numbers().SaveP2();
    // The comparison is with an optional, so a load that finds nothing fails here without a
    // separate check. For the second file only currentWeaponOccupied2 is carried over, and the
    // other four fields are written as 0.
    EXPECT_EQ(SavingSystem::LoadPlayer(h.Rt()), (PlayerRecordOf({2, 17, 3, 4, 0, 6, 7, 8, 9, 10, 11})));
    EXPECT_EQ(NumSavingSystem::LoadPlayer(h.Rt()), NumbersRecordOf(0, 8, 0, 0, 0));
    EXPECT_TRUE(h.Errors().empty());
}

TEST_F(Saving, EachOperationWritesItsOwnFile) {
    using Op = void (SavingNumbers::*)();
    // The flag is true for an operation that writes PlayerData and false for one that writes
    // NumbersData. SaveP2 is the single one marked false.
    const std::vector<std::pair<Op, bool>> ops{{&SavingNumbers::SavePlayer, true}, {&SavingNumbers::SaveP, true},
                                               {&SavingNumbers::SaveP1, true},     {&SavingNumbers::SaveP2, false},
                                               {&SavingNumbers::SaveP3, true},     {&SavingNumbers::SaveP4, true},
                                               {&SavingNumbers::SavePP, true},     {&SavingNumbers::SavePWeapon, true}};
    h.Open(SavingFixtureScene("Other"));
    for (size_t i = 0; i < ops.size(); ++i) {
        // Both files are deleted before each operation, so a file left by the previous one cannot
        // pass for this one's work. Removing a file that is not there is no error for fs::remove.
        fs::remove(PlayerPath());
        fs::remove(NumbersPath());
        (Numbers().*ops[i].first)();
        EXPECT_EQ(fs::exists(PlayerPath()), ops[i].second) << "operation " << i;
        EXPECT_EQ(fs::exists(NumbersPath()), !ops[i].second) << "operation " << i;
    }
}

// The bytes come from a function, so the truncated case can encode a real record when its test
// runs instead of while the parameters are being set up.
struct BrokenSaveFileCase {
    const char* what;
    std::string (*bytes)();
};

class SavingBrokenFile : public Saving, public ::testing::WithParamInterface<BrokenSaveFileCase> {};

TEST_P(SavingBrokenFile, LoadsAsNothingAndIsKeptAside) {
    h.Open(SavingFixtureScene("Other"));
    const std::string bytes = GetParam().bytes();
    WriteSaveBytes(PlayerPath(), bytes);
    EXPECT_FALSE(SavingSystem::LoadPlayer(h.Rt()).has_value());
    EXPECT_EQ(h.Errors().size(), 1u) << "the files service's one line about the broken file";
    bool kept = false;
    for (const auto& entry : fs::directory_iterator(h.Rt().GetFiles().DataPath())) {
        // rfind with position 0 tests whether the name begins with the prefix. What follows the
        // dash is left open, so the file is recognised by its content, and one match among the
        // files is enough.
        if (entry.path().filename().string().rfind("player.data.broken-", 0) == 0)
            kept = kept || ReadText(entry.path()) == bytes;
    }
    EXPECT_TRUE(kept) << "the broken bytes are moved aside, not lost";
    // The next save does not destroy them either.
    Numbers().SavePlayer();
    // The original path must be usable again after the broken file has been moved. The component
    // was given no numbers, so what it saves reads back as a default PlayerData.
    EXPECT_EQ(SavingSystem::LoadPlayer(h.Rt()), PlayerData{});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SavingBrokenFile,
    ::testing::Values(BrokenSaveFileCase{"Garbage", [] { return std::string("not a save file at all"); }},
                      BrokenSaveFileCase{"Truncated",
                                         [] {
                                             // Cutting seven bytes off a correctly encoded record
                                             // leaves a believable beginning with an incomplete
                                             // end, which tests a different failure from plain
                                             // garbage.
                                             const std::string whole = *EncodeRecord(PlayerRecordOf({1, 2}).ToRecord());
                                             return whole.substr(0, whole.size() - 7);
                                         }},
                      BrokenSaveFileCase{"Empty", [] { return std::string(); }}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Saving, ARecordOfTheOtherTypeLoadsAsNothingWithoutALogLine) {
    h.Open(SavingFixtureScene("Other"));
    // Each path receives a well-formed record of the other type. The file itself can be decoded,
    // so there is nothing for the files service to report, and the mismatch is found when
    // FromRecord checks the record.
    ASSERT_TRUE(h.Rt().GetFiles().SaveRecord(PlayerPath(), NumbersRecordOf(1, 2, 3, 4, 5).ToRecord()));
    ASSERT_TRUE(h.Rt().GetFiles().SaveRecord(NumbersPath(), PlayerData{}.ToRecord()));
    EXPECT_FALSE(SavingSystem::LoadPlayer(h.Rt()).has_value());
    EXPECT_FALSE(NumSavingSystem::LoadPlayer(h.Rt()).has_value());
    EXPECT_TRUE(h.Errors().empty());
    EXPECT_TRUE(fs::exists(PlayerPath())) << "a valid record of another type is left where it is";
}

// --- per-frame rules ---

class SavingTutorial : public Saving, public ::testing::WithParamInterface<const char*> {};

TEST_P(SavingTutorial, LogsTheCounterAndRewritesPlayerDataEveryFrameFromTwoOn) {
    // The counter starts at 1, just below the limit of 2, so the first frame logs it but must not
    // write a file.
    h.Open(SavingFixtureScene(GetParam(), {{"currentlevelT", 1}}));
    h.Step();
    EXPECT_FALSE(fs::exists(PlayerPath()));
    // The saved level is read back after every frame, so a component that wrote the file once and
    // then left it would fail at 3.
    for (int level : {2, 3, 7}) {
        Numbers().currentlevelT = level;
        h.Step();
        const auto saved = SavingSystem::LoadPlayer(h.Rt());
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->level, level);
    }
    // One line is expected for each of the four frames, including the first, which shows that
    // logging does not depend on the limit for saving.
    EXPECT_EQ(Infos(), (std::vector<std::string>{"1", "2", "3", "7"}));
    EXPECT_FALSE(fs::exists(NumbersPath()));
}

INSTANTIATE_TEST_SUITE_P(BothTutorials, SavingTutorial, ::testing::Values("Tutorial1", "Tutorial2"));

// The two flags say which file must exist after a single frame. Both are checked in every case, so
// a condition that wrote the wrong file is caught as well.
struct MainMenuSaveCase {
    const char* what;
    nlohmann::json fields;
    bool player;
    bool numbers;
};

class SavingMainMenu : public Saving, public ::testing::WithParamInterface<MainMenuSaveCase> {};

TEST_P(SavingMainMenu, WritesTheFilesWhoseConditionHolds) {
    h.Open(SavingFixtureScene("MainMenus", GetParam().fields));
    h.Step();
    EXPECT_EQ(fs::exists(PlayerPath()), GetParam().player);
    EXPECT_EQ(fs::exists(NumbersPath()), GetParam().numbers);
    EXPECT_TRUE(h.Errors().empty());
}

// With no fields given, the activator's default is already high enough to write NumbersData. The
// other cases set it to 0 or to a value at the limit of 20, so that just the condition under test
// can write. The pairs around a limit, such as 19 and 20 or 2 and 3, fix where it lies, and length
// counts only together with width.
INSTANTIATE_TEST_SUITE_P(
    Cases, SavingMainMenu,
    ::testing::Values(
        MainMenuSaveCase{"OnlyTheActivatorAtThirty", nlohmann::json::object(), false, true},
        MainMenuSaveCase{"NothingBelowTheActivatorThreshold", {{"activatorDataInt", 19}}, false, false},
        MainMenuSaveCase{"ActivatorAtTwenty", {{"activatorDataInt", 20}}, false, true},
        MainMenuSaveCase{"LengthAndWidth", {{"activatorDataInt", 0}, {"length", 1}, {"width", 1}}, true, false},
        MainMenuSaveCase{"LengthWithoutWidth", {{"activatorDataInt", 0}, {"length", 1}}, false, false},
        MainMenuSaveCase{"Occupied", {{"activatorDataInt", 0}, {"currentWeaponOccupied", 1}}, true, false},
        MainMenuSaveCase{"Occupied2", {{"activatorDataInt", 0}, {"currentWeaponOccupied2", 1}}, false, true},
        MainMenuSaveCase{"Occupied3AtTwo", {{"activatorDataInt", 0}, {"currentWeaponOccupied3", 2}}, false, false},
        MainMenuSaveCase{"Occupied3AtThree", {{"activatorDataInt", 0}, {"currentWeaponOccupied3", 3}}, true, false},
        MainMenuSaveCase{"Occupied4AtThree", {{"activatorDataInt", 0}, {"currentWeaponOccupied4", 3}}, false, false},
        MainMenuSaveCase{"Occupied4AtFour", {{"activatorDataInt", 0}, {"currentWeaponOccupied4", 4}}, true, false},
        MainMenuSaveCase{"ShopBalance", {{"activatorDataInt", 0}, {"coinsSumShopMenu", 1}}, true, false},
        MainMenuSaveCase{"RiflePurchased", {{"activatorDataInt", 0}, {"weaponRiflePurchased", 1}}, true, false},
        MainMenuSaveCase{"WeaponInUse", {{"activatorDataInt", 0}, {"weaponUsingIt", 1}}, true, false},
        MainMenuSaveCase{"NegativesCountForNothing",
                         {{"activatorDataInt", 0}, {"length", -1}, {"width", -1}, {"coinsSumShopMenu", -5}},
                         false,
                         false}),
    [](const auto& info) { return std::string(info.param.what); });

TEST_F(Saving, TheMainMenuRewritesNumbersDataEveryFrameWithTheCurrentNumbers) {
    h.Open(SavingFixtureScene("MainMenus"));
    h.Step();
    EXPECT_EQ(NumSavingSystem::LoadPlayer(h.Rt()), NumbersData{});
    // The field is changed between two frames, so the second file must be written from the current
    // values and not from a copy taken at the start.
    Numbers().currentWeaponOccupied2 = 2;
    h.Step();
    EXPECT_EQ(NumSavingSystem::LoadPlayer(h.Rt()), NumbersRecordOf(0, 2, 0, 0, 0));
}

TEST_F(Saving, OtherScenesWriteNothing) {
    // These values would write PlayerData elsewhere: a counter of 5 in a tutorial, or length and
    // width together in the main menu. Nothing is written or logged here, so the scene's name must
    // be what decides.
    h.Open(SavingFixtureScene("Lobby", {{"currentlevelT", 5}, {"length", 1}, {"width", 1}}));
    h.Step(3);
    EXPECT_FALSE(fs::exists(PlayerPath()));
    EXPECT_FALSE(fs::exists(NumbersPath()));
    EXPECT_TRUE(Infos().empty());
}

// The expected balance is before plus earned, as in 10 + 7 = 17. A run that earned nothing expects
// no file even though its balance is 10, so writing depends on the coins earned and not on the
// total.
struct CoinBankCase {
    const char* what;
    int32_t before;
    int32_t earned;
    int32_t coin;
    bool written;
};

class SavingDifficulty : public Saving, public ::testing::WithParamInterface<std::tuple<const char*, CoinBankCase>> {};

TEST_P(SavingDifficulty, BanksTheRunOntoTheBalanceStoredAtTheStartWhileThePanelShows) {
    const auto& [scene, bank] = GetParam();
    // Stored before the scene opens, because the component takes its starting balance at the
    // beginning and keeps it for the whole run.
    h.Rt().GetPrefs().SetInt("coin", bank.before);
    h.Open(SavingFixtureScene(scene));
    h.Step(2);
    EXPECT_EQ(Numbers().coinsL, bank.before);
    // Neither the menu label nor a later change of the store moves the balance before the run.
    h.Rt().GetPrefs().SetInt("coin", 1000);
    // The run's coins are put into all three fields at once, so they agree when banking starts.
    // Afterwards sum is expected to hold the new balance, not the coins of the run.
    Numbers().sum = Numbers().money = Numbers().moneyCoin = bank.earned;
    h.Step(2);
    EXPECT_EQ(h.Rt().GetPrefs().GetInt("coin", 0), 1000) << "nothing is banked before the panel shows";
    h.At("Panel").SetActive(true);
    // Three frames show that banking can be repeated without adding up. With 10 stored and 7
    // earned, each frame must arrive at 17, where adding onto the previous result would give 24
    // and then 31. The 1000 put into the store is overwritten.
    h.Step(3);
    EXPECT_EQ(Numbers().coinsL, bank.before);
    EXPECT_EQ(Numbers().sum, bank.coin);
    EXPECT_EQ(h.Rt().GetPrefs().GetInt("coin", 0), bank.coin);
    // Loading is skipped when no file is expected, since a missing file would be logged as an
    // error.
    const auto saved = bank.written ? SavingSystem::LoadPlayer(h.Rt()) : std::nullopt;
    EXPECT_EQ(fs::exists(PlayerPath()), bank.written);
    if (bank.written) {
        ASSERT_TRUE(saved.has_value());
        EXPECT_EQ(saved->coins, bank.coin);
    }
    // There is one line for each of the three frames with the panel showing. The four frames
    // before it must have logged nothing, or the list would be longer.
    EXPECT_EQ(Infos(), std::vector<std::string>(3, std::to_string(bank.coin)));
    EXPECT_FALSE(fs::exists(NumbersPath()));
}

// Each of the three scenes is combined with each of the three cases, which gives nine tests and
// shows that the difficulties share one rule.
INSTANTIATE_TEST_SUITE_P(Cases, SavingDifficulty,
                         ::testing::Combine(::testing::Values("MainGame", "MainGameMediumL", "MainGameHardL"),
                                            ::testing::Values(CoinBankCase{"NoCoins", 10, 0, 10, false},
                                                              CoinBankCase{"SevenOnTen", 10, 7, 17, true},
                                                              CoinBankCase{"FirstRun", 0, 3, 3, true})),
                         [](const auto& info) {
                             // Both parts are needed to keep the names apart, as in
                             // MainGame_SevenOnTen and MainGameHardL_SevenOnTen.
                             return std::string(std::get<0>(info.param)) + "_" + std::get<1>(info.param).what;
                         });

TEST_F(Saving, BankingStaysWithinTheIntRange) {
    // The sum would be 2147484000, which is 353 above the largest int32_t. The balance must stop
    // at 2147483647 instead of wrapping round to a negative number.
    h.Rt().GetPrefs().SetInt("coin", 2147483000);
    h.Open(SavingFixtureScene("MainGame"));
    // One frame runs before the coins are set, so the starting balance has been taken while sum
    // was still at its initial value.
    h.Step();
    Numbers().sum = Numbers().money = Numbers().moneyCoin = 1000;
    h.At("Panel").SetActive(true);
    h.Step();
    EXPECT_EQ(h.Rt().GetPrefs().GetInt("coin", 0), 2147483647);
}

}  // namespace
}  // namespace rt::testing
