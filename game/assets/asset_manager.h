#pragma once
// A facade over the addressable assets that keeps one load per key, tells whether a key is loaded,
// loading or instantiated, makes instances of loaded assets and remembers them per key, and
// unloads by key or label, destroying the remembered instances first. Class-wide state lives in
// the App. Invalid keys throw InvalidKeyException; other faults are logged.
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <typeinfo>
#include <vector>

#include "engine/assets/asset_reference.h"
#include "engine/assets/asset_system.h"
#include "engine/core/event.h"
#include "engine/core/game_object.h"
#include "game/assets/asset_exceptions.h"
#include "game/assets/load_assets_by_label_operation.h"

namespace tt {

class MonoTracker;

class AssetManager {
 public:
  static constexpr const char* _baseErr = "<color=#ffa500>AssetManager Error:</color> ";

  struct State {
    AssetHandleMap _loadingAssets;
    AssetHandleMap _loadedAssets;
    std::map<std::string, std::vector<WeakRef<GameObject>>> _instantiatedObjects;
    // Instantiations waiting for their load, so unloading the key cancels them too.
    std::map<std::string, std::vector<AssetHandle>> _pendingInstances;
    Event<const std::string&, const AssetHandle&> OnAssetLoaded;
    Event<const std::string&> OnAssetUnloaded;
  };
  static State& Statics();
  static Event<const std::string&, const AssetHandle&>& OnAssetLoaded() { return Statics().OnAssetLoaded; }
  static Event<const std::string&>& OnAssetUnloaded() { return Statics().OnAssetUnloaded; }

  static std::vector<std::string> LoadedAssets();
  static int loadedAssetsCount();
  static int loadingAssetsCount();
  static int instantiatedAssetsCount();

  static bool IsLoaded(const AssetReference& ref);
  static bool IsLoading(const AssetReference& ref);
  static bool IsInstantiated(const AssetReference& ref);
  static int InstantiatedCount(const AssetReference& ref);

  // True with a completed handle when loaded; false with the running (or just started) load.
  template <class T = Asset> static bool TryGetOrLoadObjectAsync(const AssetReference& ref, AssetHandle& handle) {
    return TryGetOrLoad(ref, handle);
  }
  // The same for an object asset; the component comes from GetComponentOf once it is done.
  template <class TComponent> static bool TryGetOrLoadComponentAsync(const AssetReference& ref, AssetHandle& handle) {
    return TryGetOrLoad(ref, handle);
  }
  template <class T = Asset> static bool TryGetObjectSync(const AssetReference& ref, std::shared_ptr<const T>& result) {
    CheckKey(ref);
    auto it = Statics()._loadedAssets.find(ref.RuntimeKey());
    if (it == Statics()._loadedAssets.end()) return false;
    result = std::dynamic_pointer_cast<const T>(it->second.asset());
    return result != nullptr;
  }
  template <class TComponent> static bool TryGetComponentSync(const AssetReference& ref, TComponent*& result) {
    CheckKey(ref);
    auto it = Statics()._loadedAssets.find(ref.RuntimeKey());
    if (it == Statics()._loadedAssets.end()) return false;
    result = GetComponentOf<TComponent>(it->second);
    return true;
  }
  // The component of a loaded object asset; ConversionException when it has none of that type.
  template <class TComponent> static TComponent* GetComponentOf(const AssetHandle& handle) {
    GameObject* proto = AssetSystem::Current().Prototype(handle);
    TComponent* c = proto ? proto->GetComponent<TComponent>() : nullptr;
    if (!c) throw ConversionException(std::string("Cannot GetComponent of Type ") + typeid(TComponent).name() + ".");
    return c;
  }

  // When loaded: instantiates now and returns true with the completed instance handle. Otherwise
  // false with a handle that instantiates when the load completes.
  static bool TryInstantiateOrLoadAsync(const AssetReference& ref, Vec3 position, Quat rotation, Transform* parent,
                                        AssetHandle& handle);
  static bool TryInstantiateMultiOrLoadAsync(const AssetReference& ref, int count, Vec3 position, Quat rotation,
                                             Transform* parent, std::vector<AssetHandle>& handles);
  static bool TryInstantiateSync(const AssetReference& ref, Vec3 position, Quat rotation, Transform* parent,
                                 GameObject*& result);
  static bool TryInstantiateMultiSync(const AssetReference& ref, int count, Vec3 position, Quat rotation,
                                      Transform* parent, std::vector<GameObject*>& result);

  static void Unload(const AssetReference& ref);
  static void UnloadByLabel(const std::string& label);
  static void DestroyAllInstances(const AssetReference& ref);

  static std::shared_ptr<LoadAssetsByLabelOperation> LoadAssetsByLabelAsync(const std::string& label);
  // Everything is packed with the game: nothing to download, so the size is 0 and the download
  // completes at once (with the label's locations).
  static int64_t GetDownloadSizeByLabelAsync(const std::string& label);
  static AssetHandle DownloadDependenciesByLabelAsync(const std::string& label);

  // Throws InvalidKeyException for a reference whose key is not valid.
  static void CheckKey(const AssetReference& ref);

 private:
  static bool TryGetOrLoad(const AssetReference& ref, AssetHandle& handle);
  static void UnloadKey(const std::string& key);
  // Tracks an instance made from the key; throws NullReferenceException when there is none.
  static GameObject* Track(const std::string& key, GameObject* obj);
};

}  // namespace tt
