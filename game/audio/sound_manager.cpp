/*
 * Plays sound effects from an index of clips by name, shared by the live players. The folder loads
 * fill that index, on the calling thread or through a sequence. Play takes a name, checks the
 * sound switch, loads a missing clip and passes it to PlayTemp, which picks an idle pooled object
 * or falls back to PlayClipAt and a temporary one. Volume, default folder and parent come from the
 * newest player, so without one nothing plays. Awake adds a player to the shared list and
 * OnDestroy removes it, which decides who is newest.
 */
#include "game/audio/sound_manager.h"

#include <utility>

#include "engine/assets/asset_data.h"
#include "engine/assets/asset_system.h"
#include "engine/assets/resources.h"
#include "engine/audio/audio_source.h"
#include "engine/core/app.h"
#include "engine/core/game_object.h"
#include "engine/core/log.h"
#include "engine/core/stored_settings.h"
#include "engine/core/transform.h"
#include "game/audio/music_manager.h"
#include "game/audio/sound_obj.h"
#include "game/bus/event_dispatcher.h"
#include "game/ui/ui_sound.h"

namespace tt {
namespace {

struct SoundStatics {
  // Every live player, oldest first: the newest is addressed, and when it goes the one before it
  // takes over.
  std::vector<WeakRef<SoundManager>> players;
  std::map<std::string, AudioClipPtr> allSounds;
  std::vector<WeakRef<SoundObj>> soundObjList;
};
SoundStatics& S() { return App::Current().Statics<SoundStatics>(); }

SoundManager* Newest() {
  auto& players = S().players;
  std::erase_if(players, [](const WeakRef<SoundManager>& p) { return !p; });
  return players.empty() ? nullptr : players.back().get();
}

std::string Folder(const std::string& path) {
  if (!path.empty()) return path;
  SoundManager* m = SoundManager::instance();
  return m ? m->soundPath : std::string("Sounds");
}

// The effect's name is the last part of its key ("Sounds/sfx_click" → "sfx_click").
std::string NameOf(const std::string& key) {
  auto slash = key.find_last_of('/');
  return slash == std::string::npos ? key : key.substr(slash + 1);
}

// Null both for a failed load and for an asset that is not audio, so callers need to test just the
// clip.
AudioClipPtr ClipOf(const std::shared_ptr<const Asset>& asset) {
  auto audio = std::dynamic_pointer_cast<const AudioAsset>(asset);
  return audio ? audio->clip : nullptr;
}

void NotCorrect(const std::string& folder) { Log::Error("[LoadAllSounds] " + folder + " is not correct!?"); }

}  // namespace

// ---- class-wide state

SoundManager* SoundManager::instance() { return Newest(); }
const std::map<std::string, AudioClipPtr>& SoundManager::allSounds() { return S().allSounds; }

std::vector<SoundObj*> SoundManager::soundObjList() {
  std::vector<SoundObj*> out;
  for (auto& o : S().soundObjList)
    if (SoundObj* obj = o.get()) out.push_back(obj);
  return out;
}

std::string SoundManager::TAG() { return instance() ? "[SoundManager] " : ""; }

bool SoundManager::IsOn() { return PlayerPrefs::GetInt("BtnSound", 0) != 1; }

void SoundManager::Index(const std::string& name, AudioClipPtr clip) {
  if (!clip || name.empty()) return;
  S().allSounds.emplace(name, std::move(clip));  // an indexed name keeps its first clip
}

// ---- the index

void SoundManager::LoadAllSounds(const std::string& path) {
  const std::string folder = Folder(path);
  size_t usable = 0;
  for (const AssetEntry* e : AssetSystem::Current().catalog().InFolder(folder)) {
    if (e->type != AssetType::Audio) continue;
    // A name already indexed keeps its clip, so its file need not be read again.
    if (S().allSounds.count(NameOf(e->key))) {
      // An already indexed file counts as usable, so loading the same folder twice does not report
      // it as incorrect.
      ++usable;
      continue;
    }
    if (AudioClipPtr clip = ClipOf(Resources::Load(e->key))) {
      Index(NameOf(e->key), std::move(clip));
      ++usable;
    }
  }
  if (usable == 0) NotCorrect(folder);
}

// Requests the files together, then waits for them as a group. With ten audio files of which four
// are indexed, known is 4 and six are requested; if five of those yield a clip, usable ends at 9,
// and the error is logged just when it ends at 0. The path is a value because a sequence can
// outlive its caller's string.
Sequence SoundManager::DOLoadAllSounds(std::string path) {
  const std::string folder = Folder(path);
  std::vector<std::pair<std::string, AssetHandle>> loads;
  size_t known = 0;
  for (const AssetEntry* e : AssetSystem::Current().catalog().InFolder(folder)) {
    if (e->type != AssetType::Audio) continue;
    if (S().allSounds.count(NameOf(e->key))) ++known;
    else loads.emplace_back(e->key, Resources::LoadAsync(e->key));
  }
  auto handles = std::make_shared<std::vector<std::pair<std::string, AssetHandle>>>(std::move(loads));
  // An invalid handle counts as finished; otherwise one file that could not be requested would
  // hold up the wait for good.
  WaitUntil loaded{[handles] {
    for (auto& [key, h] : *handles)
      if (h.IsValid() && !h.isDone()) return false;
    return true;
  }};
  co_await std::move(loaded);
  size_t usable = known;
  // Indexed in catalog order, as the synchronous load does, whatever order the files arrived in.
  for (auto& [key, h] : *handles) {
    if (AudioClipPtr clip = h.IsValid() ? ClipOf(h.asset()) : nullptr) {
      Index(NameOf(key), std::move(clip));
      ++usable;
    }
  }
  if (usable == 0) NotCorrect(folder);
}

// ---- playing

void SoundManager::Play(const std::string& fileName) {
  SoundManager* m = instance();
  // The switch is tested here; PlayTemp and PlayClipAt do not look at it.
  if (!m || fileName.empty() || !IsOn()) return;
  auto& sounds = S().allSounds;
  auto it = sounds.find(fileName);
  if (it == sounds.end()) {
    if (AudioClipPtr clip = ClipOf(Resources::Load(m->soundPath + "/" + fileName))) {
      Index(fileName, std::move(clip));
      it = sounds.find(fileName);
    }
  }
  if (it == sounds.end()) {
    Log::Warning(TAG() + " There is no sound file with the name [" + fileName +
                 "] in any of the Resources folders.\n Check that the spelling of the fileName (without the extension) "
                 "is correct or if the file exists in under a Resources folder");
    return;
  }
  PlayTemp(it->second);
}

void SoundManager::ToggleSound(bool isOn) {
  if (isOn) Play("sfx_click");
}

// Prefers an idle pooled object that already holds this clip and otherwise takes the first idle
// one. With A busy, B idle on another clip and C idle on this clip, C is chosen; without C it is
// B. A paused object counts as playing and is left alone.
void SoundManager::PlayTemp(const AudioClipPtr& clip, bool setPos, Vec3 pos) {
  SoundManager* m = instance();
  if (!m || !clip) return;
  SoundObj* idleSame = nullptr;
  SoundObj* idleAny = nullptr;
  for (SoundObj* obj : soundObjList()) {
    if (obj->isPlaying() || !obj->source()) continue;
    if (!idleAny) idleAny = obj;
    if (obj->source()->clip() == clip) {
      idleSame = obj;
      break;
    }
  }
  SoundObj* obj = idleSame ? idleSame : idleAny;
  if (!obj) {
    // An empty or fully busy pool ends here, so a new effect overlaps the running ones instead of
    // cutting one off.
    PlayClipAt(clip, setPos, pos);
    return;
  }
  if (setPos) obj->transform()->SetPosition(pos);
  obj->PlayOnce(clip, m->soundVolume);
}

void SoundManager::PlayClipAt(const AudioClipPtr& clip, bool setPos, Vec3 pos) {
  SoundManager* m = instance();
  if (!m || !clip) return;
  SoundObj* obj = SoundObj::Create("TempAudio - " + clip->name(), m->Parent(), true);
  if (setPos) obj->transform()->SetPosition(pos);
  obj->PlayOnce(clip, m->soundVolume);
}

void SoundManager::InitSoundObjTempList() {
  SoundManager* m = instance();
  if (!m) {
    Log::Warning("[SoundManager] InitSoundObjTempList: no sound player");
    return;
  }
  for (int i = 0; i < m->soundObjTempList; ++i)
    S().soundObjList.emplace_back(SoundObj::Create("SoundObj", m->Parent(), false));
}

void SoundManager::TestComboSound() {
  if (SoundManager* m = instance()) m->StartSequence(m->DOTestCombo());
  else Log::Warning("[SoundManager] TestComboSound: no sound player");
}

Sequence SoundManager::DOTestCombo() {
  // A copy: playing a name may load and index more while this runs.
  auto sounds = S().allSounds;
  for (auto& [name, clip] : sounds) {
    Log::Info(TAG() + "TestComboSound: " + name);
    PlayTemp(clip);
    co_await WaitRealSeconds{clip->length()};
  }
}

// ---- lifecycle

void SoundManager::Awake() {
  S().players.emplace_back(this);
  if (!parrentTransform) parrentTransform = transform();
  // The UI library's toasts and counters play through whichever player is current.
  UISound::SetPlayer([](const std::string& name) { SoundManager::Play(name); });
  EventDispatcher::Instance()->RegisterListener(EventID::OnSoundChange, Callback::Of(this, &SoundManager::OnSoundChange));
}

void SoundManager::Start() {
  if (loadAllSoundsAtStart) StartSequence(DOLoadAllSounds(""));
  // The intro does not wait for the index: if its name is not there yet, Play loads that one file
  // itself. It needs the music switch on as well as the sound switch.
  if (!soundIntro.empty() && IsOn() && MusicManager::IsOn()) Play(soundIntro);
}

void SoundManager::OnDestroy() {
  if (auto* bus = EventDispatcher::Existing())
    bus->RemoveListener(EventID::OnSoundChange, Callback::Of(this, &SoundManager::OnSoundChange));
  // This player's own reference may still read as live during its destruction, so it is matched by
  // identity.
  std::erase_if(S().players, [this](const WeakRef<SoundManager>& p) { return p.Is(this) || !p; });
  if (S().players.empty()) UISound::SetPlayer(nullptr);
}

Transform* SoundManager::Parent() const {
  Transform* p = parrentTransform.get();
  return p ? p : transform();
}

void SoundManager::OnSoundChange(const EventParam& p) {
  // Live players all listen, so letting the newest alone answer gives one click instead of one per
  // player.
  if (instance() != this) return;
  // An event without an int falls back to the stored setting. 0 gives true and asks for the click,
  // 1 gives false and silence. Play checks the stored switch again, so the setting must be written
  // before the event is posted.
  ToggleSound(p.ValueOr<int>(PlayerPrefs::GetInt("BtnSound", 0)) != 1);
}

}  // namespace tt
