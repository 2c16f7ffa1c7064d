/*
 * Numbers the events that the bus uses as table keys and the phases that choose a table, and pairs
 * each enumerator with its text through EnumNames specialisations. The bus casts an EventID to
 * int32_t before a lookup, so the number alone identifies an event. An ID says nothing about its
 * payload type, so poster and receiver must agree on it: EventParam::As throws on a mismatch.
 */
#pragma once
// The identifiers of the event bus and the three delivery tables.
#include <array>
#include <cstdint>
#include <string_view>

#include "game/util/enum_names.h"

namespace tt {

enum class EventID : int32_t {
  // The bus gives 0 no special treatment: it can be registered for and posted like other numbers.
  None = 0,
  OnFSMStateEnter = 1,
  OnFSMStateUpdate = 2,
  OnFSMStateExit = 3,
  OnAnimatorTrigger = 4,
  OnAttack = 5,
  OnDeath = 6,
  OnInit = 7,
  OnDamage = 8,
  OnLevelLoaded = 9,
  OnPrologueDone = 10,
  LoadLevelDone = 11,
  OnSelectTrueEnding = 12,
  OnSelectFalseEnding = 13,
  OnWatchAds = 14,
  OnNextStep = 15,
  OnPassLevel = 16,
  OnNextOrRetryLevel = 17,
  OnPrologueStart = 18,
  OnLevelReady = 19,
  OnChangeCamSize = 20,
  OnSelectLevel = 21,
  OnDecorTutorialComplete = 22,
  OnSelectStory = 23,
  OnSelectLevelPremium = 24,
  OnUnlockedAllLevel = 25,
  OnSoundChange = 26,
  OnGetRandomGift = 27,
  OnMusicChange = 28,
  OnChangeHomeAnim = 29,
  OnBackFromStore = 30,
  OnDOPPrologueDone = 31,
  OnSelectDOPLevel = 32,
  OnDOPDragTutDone = 33,
  OnDOPDragTutStart = 34,
  OnClickBtnSlider = 35,
  OnValueSliderReward = 36,
  OnValueSliderRewardRealTime = 37,
  // The numbering jumps here from 37 to 500000. The bus finds its lists through a hash map, so the
  // gap takes up no space; an array indexed by event number would need 500006 slots.
  OnSpinDone = 500000,
  OnReceiverGift = 500001,
  OnClaimReward = 500002,
  OnX2Coin = 500003,
  OnClaimGiftBox = 500004,
  OnShowRewardPopup = 500005,
};

// Early listeners hear an event before every normal one, late ones after them.
enum class DispatcherType : int32_t { Early = 0, Normal = 1, Late = 2 };

template <>
struct EnumNames<EventID> {
  static constexpr std::string_view typeName = "EventID";
  // The size is written by hand: 38 events from 0 to 37 plus 6 from 500000 to 500005 make 44. A
  // new event needs a row and a larger count; a row too many fails to compile. A row's index
  // equals its event number only up to 37: OnSpinDone sits at index 38.
  static constexpr std::array<EnumEntry<EventID>, 44> entries{{
      {EventID::None, "None"},
      {EventID::OnFSMStateEnter, "OnFSMStateEnter"},
      {EventID::OnFSMStateUpdate, "OnFSMStateUpdate"},
      {EventID::OnFSMStateExit, "OnFSMStateExit"},
      {EventID::OnAnimatorTrigger, "OnAnimatorTrigger"},
      {EventID::OnAttack, "OnAttack"},
      {EventID::OnDeath, "OnDeath"},
      {EventID::OnInit, "OnInit"},
      {EventID::OnDamage, "OnDamage"},
      {EventID::OnLevelLoaded, "OnLevelLoaded"},
      {EventID::OnPrologueDone, "OnPrologueDone"},
      {EventID::LoadLevelDone, "LoadLevelDone"},
      {EventID::OnSelectTrueEnding, "OnSelectTrueEnding"},
      {EventID::OnSelectFalseEnding, "OnSelectFalseEnding"},
      {EventID::OnWatchAds, "OnWatchAds"},
      {EventID::OnNextStep, "OnNextStep"},
      {EventID::OnPassLevel, "OnPassLevel"},
      {EventID::OnNextOrRetryLevel, "OnNextOrRetryLevel"},
      {EventID::OnPrologueStart, "OnPrologueStart"},
      {EventID::OnLevelReady, "OnLevelReady"},
      {EventID::OnChangeCamSize, "OnChangeCamSize"},
      {EventID::OnSelectLevel, "OnSelectLevel"},
      {EventID::OnDecorTutorialComplete, "OnDecorTutorialComplete"},
      {EventID::OnSelectStory, "OnSelectStory"},
      {EventID::OnSelectLevelPremium, "OnSelectLevelPremium"},
      {EventID::OnUnlockedAllLevel, "OnUnlockedAllLevel"},
      {EventID::OnSoundChange, "OnSoundChange"},
      {EventID::OnGetRandomGift, "OnGetRandomGift"},
      {EventID::OnMusicChange, "OnMusicChange"},
      {EventID::OnChangeHomeAnim, "OnChangeHomeAnim"},
      {EventID::OnBackFromStore, "OnBackFromStore"},
      {EventID::OnDOPPrologueDone, "OnDOPPrologueDone"},
      {EventID::OnSelectDOPLevel, "OnSelectDOPLevel"},
      {EventID::OnDOPDragTutDone, "OnDOPDragTutDone"},
      {EventID::OnDOPDragTutStart, "OnDOPDragTutStart"},
      {EventID::OnClickBtnSlider, "OnClickBtnSlider"},
      {EventID::OnValueSliderReward, "OnValueSliderReward"},
      {EventID::OnValueSliderRewardRealTime, "OnValueSliderRewardRealTime"},
      {EventID::OnSpinDone, "OnSpinDone"},
      {EventID::OnReceiverGift, "OnReceiverGift"},
      {EventID::OnClaimReward, "OnClaimReward"},
      {EventID::OnX2Coin, "OnX2Coin"},
      {EventID::OnClaimGiftBox, "OnClaimGiftBox"},
      {EventID::OnShowRewardPopup, "OnShowRewardPopup"},
  }};
};

template <>
struct EnumNames<DispatcherType> {
  static constexpr std::string_view typeName = "DispatcherType";
  // A new phase needs more than a row: TableFor must map it to a table, or registrations under it
  // are dropped, and PostEvent must visit that table.
  static constexpr std::array<EnumEntry<DispatcherType>, 3> entries{{
      {DispatcherType::Early, "Early"}, {DispatcherType::Normal, "Normal"}, {DispatcherType::Late, "Late"}}};
};

}  // namespace tt
