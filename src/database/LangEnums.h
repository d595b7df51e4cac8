#pragma once
// The closed sets of localization: languages, store editions, regions,
// writing direction and the keys of the dynamic texts.
#include <optional>
#include <string>
#include <string_view>

// A language; its name is also its code in file names ("Dicfa.txt").
enum class EnumLangs { fa = 0, ar = 1, en = 2, fr = 3, it = 4, es = 5, gr = 6, jp = 7, ch = 8, ru = 9 };

// The store edition a build is made for.
enum class EnumStores { FakeStore = 0, CafeBazaar = 1, GooglePlay = 2, AppleStore = 3, Myket = 4, MacStore = 5 };

enum class MarketRegion { World = 0, Iran = 1 };

enum class Alignment { LeftToRight = 0, RightToLeft = 1 };

// Keys of the dynamic texts; the dictionary key of value v is "%" + name + "%".
enum class Dic {
    price, price_appix, league_needed, restart_to_take_effect, ammo_title, missile_title, buy_title,
    not_enough_gold, unexpected_error, unexpected_error_sys, inv_main_content, inv_content,
    inv_incorrect_id, inv_used_before, inv_success, gift_used, gift_incorrect, gift_success,
    restore_incorrect_id, unlock_sooner, inv_my_code, endless_wave, wave_name, next_mission, defeat,
    victory, to_hangar, lost_connection, account_locked, app_upgrade_title, app_upgrade_content,
    sys_upgrade, sys_continue, sys_ok, no_connection, ad_not_available, permission_denied,
    buy_prev_first, fighter_req, fighter_req_next, finish_prev_career, checkpoint, rank_icon, pilot_av,
    like_this_game, fighter_needed, recommended_line1, recommended_fighter, recommended_turret,
    recommended_missile1, recommended_missile2, get_prize, install_get_prize, notif_prize_title,
    notif_prize_content, remaining_enemies, remaining_allies, LoadingIPAddress, LoadingServerTime,
    LoadingDic, LoadingCareer, LoadingDatabase, spin_coupons, bet_amount, first_purchase_extra,
};
inline constexpr int DicCount = static_cast<int>(Dic::first_purchase_extra) + 1;

std::string_view DicName(Dic key);
// "%" + name + "%".
std::string DicKey(Dic key);

std::string_view LangCode(EnumLangs lang);
// The language whose code is exactly `code`; none for anything else.
std::optional<EnumLangs> ParseLang(std::string_view code);
inline constexpr int LangCount = 10;
