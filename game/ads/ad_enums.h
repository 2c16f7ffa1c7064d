/*
 * Defines four enums stored as int32_t for ad networks, ad kinds, funnel events and banner edges,
 * and pairs them with EnumNames specialisations that hold the type name and a table of value and
 * text. The rest of the ads code switches on the enums and turns them into text with EnumName for
 * logs and event names. A new enumerator needs its table row in the same change, because nothing
 * here makes the compiler compare the two lists.
 */
#pragma once
// The advertising vocabulary. Values are stored and compared as integers, and their names go into
// analytics text, so both the numbers and the spellings (LoadAvaiable, ADMOD) are fixed.
#include <array>
#include <cstdint>

#include "game/util/enum_names.h"

namespace tt {

// The first three networks have helper classes behind AdNetworks. APPOPEN is the label that
// app-open ads report under, so the switches that pick a helper for a full-screen ad treat it like
// NONE.
enum class AdMediation : int32_t { NONE = 0, IRON = 1, MAX = 2, ADMOD = 3, APPOPEN = 4 };

// The number doubles as a row index into the AppsFlyer name table in AdNetworks::LogAppsFlyer:
// Banner is 2 and picks the third row. Reordering the values would send events under another ad
// kind's name.
enum class AdType : int32_t { Inter = 0, Reward = 1, Banner = 2, AppOpen = 3, Rectangle = 4 };

enum class AdEvent : int32_t {
  Load = 0,
  LoadAvaiable = 1,
  LoadNotAvaiable = 2,
  LoadNoInternet = 3,
  Offer = 4,
  Show = 5,
  ShowStart = 6,
  ShowFailed = 7,
  ShowSuccess = 8,
  Click = 9,
  Close = 10,
  Cancel = 11,
  ShowNoInternet = 12,
  ShowNotAvailable = 13,
  ShowNotTime = 14,
  Exception = 15,
};

// NONE is also what UpdateBannerArea hands to the banner areas while ads are switched off.
enum class BannerPos : int32_t { NONE = 0, TOP = 1, BOTTOM = 2 };

template <>
struct EnumNames<AdMediation> {
  static constexpr std::string_view typeName = "AdMediation";
  static constexpr std::array<EnumEntry<AdMediation>, 5> entries{{{AdMediation::NONE, "NONE"},
                                                                  {AdMediation::IRON, "IRON"},
                                                                  {AdMediation::MAX, "MAX"},
                                                                  {AdMediation::ADMOD, "ADMOD"},
                                                                  {AdMediation::APPOPEN, "APPOPEN"}}};
};

// LogAppsFlyer lowercases these texts to build an event name, so Inter goes out as ad_inter.
// Changing a text here renames that event.
template <>
struct EnumNames<AdType> {
  static constexpr std::string_view typeName = "AdType";
  static constexpr std::array<EnumEntry<AdType>, 5> entries{{{AdType::Inter, "Inter"},
                                                             {AdType::Reward, "Reward"},
                                                             {AdType::Banner, "Banner"},
                                                             {AdType::AppOpen, "AppOpen"},
                                                             {AdType::Rectangle, "Rectangle"}}};
};

template <>
struct EnumNames<AdEvent> {
  static constexpr std::string_view typeName = "AdEvent";
  // The size is written out, so a seventeenth row doesn't compile until the 16 is raised with it.
  static constexpr std::array<EnumEntry<AdEvent>, 16> entries{{{AdEvent::Load, "Load"},
                                                               {AdEvent::LoadAvaiable, "LoadAvaiable"},
                                                               {AdEvent::LoadNotAvaiable, "LoadNotAvaiable"},
                                                               {AdEvent::LoadNoInternet, "LoadNoInternet"},
                                                               {AdEvent::Offer, "Offer"},
                                                               {AdEvent::Show, "Show"},
                                                               {AdEvent::ShowStart, "ShowStart"},
                                                               {AdEvent::ShowFailed, "ShowFailed"},
                                                               {AdEvent::ShowSuccess, "ShowSuccess"},
                                                               {AdEvent::Click, "Click"},
                                                               {AdEvent::Close, "Close"},
                                                               {AdEvent::Cancel, "Cancel"},
                                                               {AdEvent::ShowNoInternet, "ShowNoInternet"},
                                                               {AdEvent::ShowNotAvailable, "ShowNotAvailable"},
                                                               {AdEvent::ShowNotTime, "ShowNotTime"},
                                                               {AdEvent::Exception, "Exception"}}};
};

template <>
struct EnumNames<BannerPos> {
  static constexpr std::string_view typeName = "BannerPos";
  static constexpr std::array<EnumEntry<BannerPos>, 3> entries{
      {{BannerPos::NONE, "NONE"}, {BannerPos::TOP, "TOP"}, {BannerPos::BOTTOM, "BOTTOM"}}};
};

}  // namespace tt
