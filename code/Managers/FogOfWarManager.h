// The fog of war over the land-battle and town scenes: the set of entities that
// reveal it (the player's own soldiers), the look handed to a new fog post-process
// (falloff power, visibility), and switching that post-process on the main
// renderer node on and off.
#pragma once

#include "util/Singleton.h"

#include "engine/base/VCallback.h"
#include "engine/core/VisGame.h"

class BaseEntity;
class PostProcess_FogOfWar;

class FogOfWarManager : public Singleton<FogOfWarManager>, public IVisCallbackHandler_cl {
 public:
  ~FogOfWarManager() override;

  // Acts only when the renderer has its main node: makes the post-process there
  // (with the manager's power and visibility) when enabling finds none, then
  // switches it on or off. Disabling never makes one.
  void SetEnabled(bool enable);
  // Stores both, and copies them at once into the main node's post-process.
  void SetParameters(float falloffPower, float visibility);
  float GetFalloffPower() const { return m_fFalloffPower; }
  float GetVisibility() const { return m_fVisibility; }
  // Makes the post-process on the main node with these look values when it has
  // none (the console's "Set FOW 1"); true when it was made now.
  static bool CreatePostProcessor(float falloffPower, float visibility);
  // The main node's fog post-process; null without node or post-process.
  static PostProcess_FogOfWar* GetPostProcessor();
  // The post-process exists and is switched on.
  bool IsEnabled() const;

  // Each entity at most once, in the order added; a destroyed entity leaves the set.
  void AddTrackedEntity(BaseEntity* entity);
  void RemoveTrackedEntity(BaseEntity* entity);
  int IsEntityTracked(const BaseEntity* entity) const;
  const VisEntityCollection_cl& GetTrackedEntities() const { return m_trackedEntities; }

  void OnHandleCallback(IVisCallbackDataObject_cl* data) override;

 private:
  friend class Singleton<FogOfWarManager>;
  FogOfWarManager();

  VisEntityCollection_cl m_trackedEntities{48, 48};
  float m_fFalloffPower = 4.0f;
  float m_fVisibility = 0.85f;
};
