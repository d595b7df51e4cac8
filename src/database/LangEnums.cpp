/*
 * Converts the localization enums to the strings used in dictionary keys and file names, and
 * language codes back to their enum. Both tables are indexed by enum value, so their order is the
 * mapping itself.
 */
#include "database/LangEnums.h"

#include <array>

namespace {
// Keep the order of Dic. A surplus name fails to compile, but a missing one leaves an empty name
// at the end and a swapped pair gives each key the other's text.
constexpr std::array<std::string_view, DicCount> kDicNames = {
    "price", "price_appix", "league_needed", "restart_to_take_effect", "ammo_title", "missile_title",
    "buy_title", "not_enough_gold", "unexpected_error", "unexpected_error_sys", "inv_main_content",
    "inv_content", "inv_incorrect_id", "inv_used_before", "inv_success", "gift_used", "gift_incorrect",
    "gift_success", "restore_incorrect_id", "unlock_sooner", "inv_my_code", "endless_wave", "wave_name",
    "next_mission", "defeat", "victory", "to_hangar", "lost_connection", "account_locked",
    "app_upgrade_title", "app_upgrade_content", "sys_upgrade", "sys_continue", "sys_ok", "no_connection",
    "ad_not_available", "permission_denied", "buy_prev_first", "fighter_req", "fighter_req_next",
    "finish_prev_career", "checkpoint", "rank_icon", "pilot_av", "like_this_game", "fighter_needed",
    "recommended_line1", "recommended_fighter", "recommended_turret", "recommended_missile1",
    "recommended_missile2", "get_prize", "install_get_prize", "notif_prize_title", "notif_prize_content",
    "remaining_enemies", "remaining_allies", "LoadingIPAddress", "LoadingServerTime", "LoadingDic",
    "LoadingCareer", "LoadingDatabase", "spin_coupons", "bet_amount", "first_purchase_extra",
};

// Indexed by EnumLangs: en is 2 and finds "en". Changing a code also changes the dictionary file's
// name.
constexpr std::array<std::string_view, LangCount> kLangCodes = {"fa", "ar", "en", "fr", "it",
                                                                "es", "gr", "jp", "ch", "ru"};
}  // namespace

std::string_view DicName(Dic key) {
    // A negative value turns into a huge index, so this one comparison catches both ends of the
    // range.
    const auto i = static_cast<std::size_t>(key);
    return i < kDicNames.size() ? kDicNames[i] : std::string_view{};
}

// Dic::price gives "%price%"; a value out of range gives "%%".
std::string DicKey(Dic key) { return "%" + std::string(DicName(key)) + "%"; }

std::string_view LangCode(EnumLangs lang) {
    const auto i = static_cast<std::size_t>(lang);
    return i < kLangCodes.size() ? kLangCodes[i] : std::string_view{};
}

// The comparison is exact, so "FA" and an empty code both give none.
std::optional<EnumLangs> ParseLang(std::string_view code) {
    for (std::size_t i = 0; i < kLangCodes.size(); ++i)
        if (kLangCodes[i] == code) return static_cast<EnumLangs>(i);
    return std::nullopt;
}
