// The two save records: "player.data" holds a PlayerData, "numbers.data" a NumbersData. Each converts to and from
// the runtime's record format, with its type name and its fields in declaration order.
#pragma once

#include "platform/storage/record.h"

#include <cstdint>
#include <optional>
#include <string_view>

class SavingNumbers;

struct PlayerData {
    static constexpr std::string_view kTypeName = "PlayerData";

    int32_t level = 0;
    int32_t coins = 0;
    int32_t width = 0;
    int32_t length = 0;
    int32_t weaponPurchasedRifle = 0;  ///< always written as 0
    int32_t coinsSumShop = 0;
    int32_t currentWeaponOccupid = 0;
    int32_t currentWeaponOccupid2 = 0;
    int32_t currentWeaponOccupid3 = 0;
    int32_t currentWeaponOccupid4 = 0;
    int32_t weaponUsingIt = 0;

    PlayerData() = default;
    /// Copies the ten saved numbers of the progress component.
    explicit PlayerData(const SavingNumbers& numbers);

    [[nodiscard]] rt::Record ToRecord() const;
    /// The record's content when it is a PlayerData with every field an int; nothing otherwise.
    [[nodiscard]] static std::optional<PlayerData> FromRecord(const rt::Record& record);

    friend bool operator==(const PlayerData&, const PlayerData&) = default;
};

struct NumbersData {
    static constexpr std::string_view kTypeName = "NumbersData";

    int32_t currentWeaponOccupid = 0;  ///< always written as 0
    int32_t currentWeaponOccupid2 = 0;
    int32_t currentWeaponOccupid3 = 0;  ///< always written as 0
    int32_t currentWeaponOccupid4 = 0;  ///< always written as 0
    int32_t weaponUsingIt = 0;          ///< always written as 0

    NumbersData() = default;
    /// Copies only `currentWeaponOccupied2` of the progress component.
    explicit NumbersData(const SavingNumbers& numbers);

    [[nodiscard]] rt::Record ToRecord() const;
    [[nodiscard]] static std::optional<NumbersData> FromRecord(const rt::Record& record);

    friend bool operator==(const NumbersData&, const NumbersData&) = default;
};
