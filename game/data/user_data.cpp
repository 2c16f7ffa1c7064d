/*
 * Changes the player record's balances and flags and tells listeners about it. The three
 * currencies go through Book, which updates the totals, stores the balance and raises the event,
 * in that order. The events are reached through the current App rather than held in a record, so
 * subscriptions do not depend on one UserData object. Some getters repair the stored value as they
 * read it.
 */
#include "game/data/user_data.h"

#include <algorithm>
#include <cstdlib>

#include "engine/core/app.h"
#include "game/data/data_hooks.h"

namespace tt {

namespace {

struct UserDataEvents {
  Event<int32_t, int32_t> coin, diamond, star;
  Event<bool> vip, removedAds;
};

UserDataEvents& Events() { return App::Current().Statics<UserDataEvents>(); }

// Moves a balance and its earn/spend totals; raises (size of change, balance) when it moved.
void Book(int32_t& balance, int32_t& earn, int32_t& spend, int32_t value, Event<int32_t, int32_t>& changed) {
  // Setting 70 on a balance of 100 adds 30 to spend and raises (30, 70); the size alone does not
  // tell the direction.
  if (value == balance) return;
  // 64-bit, since two int32 balances can lie further apart than an int32 holds.
  const int64_t delta = int64_t(value) - int64_t(balance);
  const int32_t size = int32_t(std::llabs(delta) > INT32_MAX ? INT32_MAX : std::llabs(delta));
  // The totals saturate rather than wrap: they are statistics, not money.
  int32_t& total = delta < 0 ? spend : earn;
  total = int32_t(std::min<int64_t>(INT32_MAX, int64_t(total) + size));
  balance = value;
  changed.Raise(size, balance);
}

}  // namespace

UserData::UserData()
    : lastTimeUpdate(DateTimeConverter::Fallback().ToString()), fistTimeOpen(DateTime::Now().ToString()) {}

Event<int32_t, int32_t>& UserData::OnCoinChanged() { return Events().coin; }
Event<int32_t, int32_t>& UserData::OnDiamondChanged() { return Events().diamond; }
Event<int32_t, int32_t>& UserData::OnStarChanged() { return Events().star; }
Event<bool>& UserData::OnVIPChanged() { return Events().vip; }
Event<bool>& UserData::OnRemovedAdsChanged() { return Events().removedAds; }

void UserData::SetTotalCoin(int32_t value) {
  // Tests the balance already held, not value: once the purse has reached the guard, the next set
  // is dropped and the purse put at 100, without an event.
  if (coin >= kCoinGuard) {
    DataHooks::Current().ShowErrorToast("Don't do that!");
    coin = 100;
    totalCoinEarn = 0;
    totalCoinSpend = 0;
    return;
  }
  Book(coin, totalCoinEarn, totalCoinSpend, value, Events().coin);
}

void UserData::SetTotalDiamond(int32_t value) { Book(diamond, totalDiamondEarn, totalDiamondSpend, value, Events().diamond); }
void UserData::SetTotalStar(int32_t value) { Book(star, totalStarEarn, totalStarSpend, value, Events().star); }

void UserData::SetIsRemovedAds(bool value) {
  if (value == _isRemovedAds) return;
  // Stored first, so a listener that reads isRemovedAds() gets the new value.
  _isRemovedAds = value;
  SetUserProperty("is_removed_ads", value ? "True" : "False");
  Events().removedAds.Raise(value);
}

void UserData::SetIsVIP(bool value) {
  if (value == _isVip) return;
  _isVip = value;
  SetUserProperty("is_VIP", value ? "True" : "False");
  Events().vip.Raise(value);
}

float UserData::scaleCoin() {
  // 1.5 is kept, 2 falls back to 1; SetScaleCoin does no range check, so the limit is applied
  // here.
  if (_scaleCoin < 1 || _scaleCoin >= 2) _scaleCoin = 1;
  return _scaleCoin;
}

void UserData::SetScaleCoin(float value) {
  if (value != _scaleCoin) _scaleCoin = value;
}

int64_t UserData::limitedDateTime() {
  const DateTime now = DateTime::Now();
  // The correction is stored, so later reads return the same end instead of one sliding forward
  // with the clock.
  if (_limitedDateTime > now.ticks + 30 * DateTime::kTicksPerDay) _limitedDateTime = now.ticks + DateTime::kTicksPerMinute;
  return _limitedDateTime;
}

void UserData::SetLimitedDateTime(int64_t value) {
  if (value < 1 || value == _limitedDateTime) return;
  _limitedDateTime = value;
  // Sent as is: this property's name is not lower-cased.
  DataHooks::Current().SetUserProperty("Limited", std::to_string(value));
  DataHooks::Current().UpdateBannerArea();
}

DateTime UserData::LastTimeUpdate() const { return DateTimeConverter::ToDateTime(lastTimeUpdate.value_or("")); }
DateTime UserData::FistTimeOpen() const { return DateTimeConverter::ToDateTime(fistTimeOpen.value_or("")); }

}  // namespace tt
