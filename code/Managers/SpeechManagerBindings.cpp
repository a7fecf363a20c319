// The "SpeechManager" script table: scripts put bubbles over speakers, speak
// conversation lines, start and end conversations and play spoken files.
#include "Managers/SpeechManager.h"
#include "core/ScriptArgs.h"
#include "core/ScriptBindings.h"
#include "gui/GUIManager.h"

#include "engine/Vision.h"

using namespace ScriptArgs;

namespace {

// The message CheckString raises with for any non-text string argument of this table.
const char* const kExpectText = "Expected const char*";

// The speaker of argument idx: nil is none; anything but an engine object raises.
// An engine object that is no entity has no place to speak from.
VisBaseEntity_cl* CheckSpeaker(lua_State* L, int idx) {
  // lua_isnoneornil also covers an argument the script left out, so Say("key", 2) with no speaker
  // would shift arguments instead; the speaker slot must be present, even as nil.
  if (lua_isnoneornil(L, idx)) return nullptr;
  VisTypedEngineObject_cl* object = CheckEngineObject(L, idx);
  // The type test comes before the static_cast, so an engine object that is not an entity becomes
  // null instead of a wrong pointer.
  return object->IsOfType(VisBaseEntity_cl::GetClassTypeId()) ? static_cast<VisBaseEntity_cl*>(object) : nullptr;
}

// A refused bubble or line is nil to the script.
int PushId(lua_State* L, int id) {
  // A negative id is a refusal; nil lets a script test the result with a plain if.
  if (id < 0) {
    lua_pushnil(L);
    return 1;
  }
  return PushInt(L, id);
}

int Say(lua_State* L) {
  VisBaseEntity_cl* entity = CheckSpeaker(L, 1);
  const char* textKey = CheckString(L, 2, kExpectText);
  const float duration = CheckFloat(L, 3);
  const char* insertKey = OptString(L, 4, "");
  // The insert key goes before the duration here, although scripts pass the duration third and the
  // insert key last, defaulting to "".
  return PushId(L, SpeechManager::GetInstance()->Say(entity, textKey, insertKey, duration));
}

int IsBubbleVisible(lua_State* L) {
  const int number = CheckInt(L, 1);
  // Without a GUI manager, any bubble number reads as not visible.
  return PushBool(L, GUIManager::HasInstance() && GUIManager::GetInstance()->IsSpeechBubbleVisible(number));
}

// All seven arguments are required; any missing or wrongly typed one raises.
int Talk(lua_State* L) {
  const char* speakerKey = CheckString(L, 1, kExpectText);
  const char* textKey = CheckString(L, 2, kExpectText);
  const char* insertKey = CheckString(L, 3, kExpectText);
  const char* image = CheckString(L, 4, kExpectText);
  const float duration = CheckFloat(L, 5);
  const bool leftSide = CheckBool(L, 6);
  const bool lastLine = CheckBool(L, 7);
  return PushId(L, SpeechManager::GetInstance()->Talk(speakerKey, textKey, insertKey, image, duration, leftSide,
                                                      lastLine));
}

int IsSpeechWindowVisible(lua_State* L) {
  const int id = CheckInt(L, 1);
  return PushBool(L, GUIManager::HasInstance() && GUIManager::GetInstance()->IsSpeechWindowVisible(id));
}

int PlaySound2D(lua_State* L) {
  const char* file = CheckString(L, 1, kExpectText);
  // A file that fails the data-file check plays nothing, and the script gets no error.
  if (IsDataFile(file, "SpeechManager.PlaySound2D")) SpeechManager::GetInstance()->PlaySound2D(file);
  return 0;
}

int PlaySound3D(lua_State* L) {
  // A nil or non-entity speaker still reaches PlaySound3D as null.
  VisBaseEntity_cl* entity = CheckSpeaker(L, 1);
  const char* file = CheckString(L, 2, kExpectText);
  if (IsDataFile(file, "SpeechManager.PlaySound3D")) SpeechManager::GetInstance()->PlaySound3D(entity, file);
  return 0;
}

int StartConversation(lua_State* L) {
  VisBaseEntity_cl* entity = CheckSpeaker(L, 1);
  // Offset and direction default to zero vectors; pausing the game defaults to true.
  const VisVector_cl offset = OptVector(L, 2, VisVector_cl(0, 0, 0));
  const VisVector_cl direction = OptVector(L, 3, VisVector_cl(0, 0, 0));
  const bool pauseGame = OptBool(L, 4, true);
  SpeechManager::GetInstance()->StartConversation(entity, offset, direction, pauseGame);
  return 0;
}

// Facing along the speaker's own orientation; only its pause is the script's choice.
int StartHLConversation(lua_State* L) {
  VisBaseEntity_cl* entity = CheckSpeaker(L, 1);
  // Reads argument 4, so a script can keep StartConversation's call shape; arguments 2 and 3 are
  // ignored.
  const bool pauseGame = OptBool(L, 4, true);
  // Unlike StartConversation, a missing speaker starts nothing here.
  if (!entity) return 0;
  const VisVector_cl zero(0, 0, 0);
  SpeechManager::GetInstance()->StartConversation(entity, zero, zero, pauseGame);
  return 0;
}

int EndConversation(lua_State*) {
  SpeechManager::GetInstance()->EndConversation();
  return 0;
}

int IsInConversation(lua_State* L) { return PushBool(L, SpeechManager::GetInstance()->IsInConversation()); }

int SkipSpeak(lua_State*) {
  SpeechManager::GetInstance()->SkipSpeak();
  return 0;
}

}  // namespace

// The null pair ends the list for luaL_register.
const luaL_Reg SpeechManager_methods[] = {
    {"Say", Say},
    {"PlaySound2D", PlaySound2D},
    {"PlaySound3D", PlaySound3D},
    {"IsBubbleVisible", IsBubbleVisible},
    {"Talk", Talk},
    {"IsSpeechWindowVisible", IsSpeechWindowVisible},
    {"StartConversation", StartConversation},
    {"StartHLConversation", StartHLConversation},
    {"EndConversation", EndConversation},
    {"IsInConversation", IsInConversation},
    {"SkipSpeak", SkipSpeak},
    {nullptr, nullptr},
};

void RegisterSpeechManagerWrapper(lua_State* L) {
  // Makes or reuses the global "SpeechManager" table; the pop removes it from the stack again.
  luaL_register(L, "SpeechManager", SpeechManager_methods);
  lua_pop(L, 1);
}
