/*
 * Converts the two save structs to records and back. The constructors copy numbers out of
 * SavingNumbers; ToRecord and FromRecord then share one table per struct, which pairs each stored
 * name with a member. Because both directions use the same table, a changed row changes what is
 * written and what is accepted at once, and records in the earlier layout are refused.
 */
#include "progress/player_data.h"

#include "progress/saving_numbers.h"

#include <array>
#include <variant>

namespace {

// A record field's name and the member it maps to, in the record's declaration order.
template <class Data>
struct SaveRecordField {
    const char* name;
    // A pointer to member, so one table serves every instance of `Data`.
    int32_t Data::*member;
};

// These strings are stored and compared on loading, so the spelling "Occupid" and the row order
// must stay for existing records to decode.
constexpr std::array<SaveRecordField<PlayerData>, 11> kPlayerFields{{
    {"level", &PlayerData::level},
    {"coins", &PlayerData::coins},
    {"width", &PlayerData::width},
    {"length", &PlayerData::length},
    {"weaponPurchasedRifle", &PlayerData::weaponPurchasedRifle},
    {"coinsSumShop", &PlayerData::coinsSumShop},
    {"currentWeaponOccupid", &PlayerData::currentWeaponOccupid},
    {"currentWeaponOccupid2", &PlayerData::currentWeaponOccupid2},
    {"currentWeaponOccupid3", &PlayerData::currentWeaponOccupid3},
    {"currentWeaponOccupid4", &PlayerData::currentWeaponOccupid4},
    {"weaponUsingIt", &PlayerData::weaponUsingIt},
}};

// The names also occur in kPlayerFields; the record's type name keeps the two kinds apart.
constexpr std::array<SaveRecordField<NumbersData>, 5> kNumbersFields{{
    {"currentWeaponOccupid", &NumbersData::currentWeaponOccupid},
    {"currentWeaponOccupid2", &NumbersData::currentWeaponOccupid2},
    {"currentWeaponOccupid3", &NumbersData::currentWeaponOccupid3},
    {"currentWeaponOccupid4", &NumbersData::currentWeaponOccupid4},
    {"weaponUsingIt", &NumbersData::weaponUsingIt},
}};

// `N` is deduced from the table, so the reserved size and the expected count follow when a row is
// added.
template <class Data, size_t N>
rt::Record EncodeSaveRecordFields(const Data& data, const std::array<SaveRecordField<Data>, N>& fields) {
    rt::Record record;
    record.typeName = std::string(Data::kTypeName);
    record.fields.reserve(N);
    for (const auto& field : fields)
        record.fields.push_back(rt::RecordField{field.name, rt::RecordValue{data.*field.member}});
    return record;
}

// Accepts only exactly the type's fields, by name and order, every one an int.
template <class Data, size_t N>
std::optional<Data> DecodeSaveRecordFields(const rt::Record& record,
                                           const std::array<SaveRecordField<Data>, N>& fields) {
    // The count check also keeps the index below in range: a PlayerData record with 10 fields
    // instead of 11 stops here.
    if (record.typeName != Data::kTypeName || record.fields.size() != N) return std::nullopt;
    Data data;
    for (size_t i = 0; i < N; ++i) {
        const rt::RecordField& got = record.fields[i];
        // get_if gives null when the value holds another type, so a wrong type is refused below
        // without an exception.
        const int32_t* value = std::get_if<int32_t>(&got.value);
        // One mismatch drops the whole result, so a caller never sees a half-filled struct.
        if (got.name != fields[i].name || !value) return std::nullopt;
        data.*fields[i].member = *value;
    }
    return data;
}

}  // namespace

// Some names differ between the two sides: `coins` comes from `sum`, and `coinsSumShop` from
// `coinsSumShopMenu`.
PlayerData::PlayerData(const SavingNumbers& numbers)
    : level(numbers.currentlevelT),
      coins(numbers.sum),
      width(numbers.width),
      length(numbers.length),
      weaponPurchasedRifle(0),
      coinsSumShop(numbers.coinsSumShopMenu),
      currentWeaponOccupid(numbers.currentWeaponOccupied),
      currentWeaponOccupid2(numbers.currentWeaponOccupied2),
      currentWeaponOccupid3(numbers.currentWeaponOccupied3),
      currentWeaponOccupid4(numbers.currentWeaponOccupied4),
      weaponUsingIt(numbers.weaponUsingIt) {}

rt::Record PlayerData::ToRecord() const {
    return EncodeSaveRecordFields(*this, kPlayerFields);
}

std::optional<PlayerData> PlayerData::FromRecord(const rt::Record& record) {
    return DecodeSaveRecordFields(record, kPlayerFields);
}

// The other four members keep their default 0 but are still encoded, since decoding demands all
// five fields.
NumbersData::NumbersData(const SavingNumbers& numbers) : currentWeaponOccupid2(numbers.currentWeaponOccupied2) {}

rt::Record NumbersData::ToRecord() const {
    return EncodeSaveRecordFields(*this, kNumbersFields);
}

std::optional<NumbersData> NumbersData::FromRecord(const rt::Record& record) {
    return DecodeSaveRecordFields(record, kNumbersFields);
}
