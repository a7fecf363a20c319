// The "SoundManager" script table: its enumerations, the defaults of optional
// arguments, the argument errors, and the bundled sound scripts.
#include "support/ScriptBindingFixture.h"

#include "Managers/MusicManager.h"
#include "Managers/SoundManager.h"
#include "Managers/SpeechManager.h"

#include "engine/sound/VSoundManager.h"

#include <gmock/gmock.h>

#include <cctype>
#include <set>
#include <string>

using ::testing::HasSubstr;

namespace {

class SoundManagerBindingsTest : public ScriptBindingFixture {
 protected:
  void SetUp() override {
    ScriptBindingFixture::SetUp();
    // ASSERT_TRUE stops the test here if the data directory cannot be added, because every script
    // below names files under it.
    ASSERT_TRUE(Vision::File.AddDataDirectory(BRINEMARK_SOURCE_DIR "/data"));
    // Set before any script plays, and cleared again in TearDown after the managers are gone.
    VSoundManager::GlobalManager().SetInitialized(true);
  }
  void TearDown() override {
    // The three singletons are cleaned before the initialized flag is cleared and before the
    // fixture's own teardown runs.
    SoundManager::CleanInstance();
    MusicManager::CleanInstance();
    SpeechManager::CleanInstance();
    VSoundManager::GlobalManager().SetInitialized(false);
    ScriptBindingFixture::TearDown();
  }
  // The sound the last play made (scripts get its proxy).
  static VSoundObject* LastSound() {
    VSoundManager& m = VSoundManager::GlobalManager();
    // Returns the newest instance, at index count - 1, or nullptr when no sound exists yet; the
    // dereferences below only follow an ASSERT_NE or a play already checked as non-nil.
    return m.GetInstanceCount() ? m.GetInstance(m.GetInstanceCount() - 1) : nullptr;
  }
  SoundManager* Sound() { return SoundManager::GetInstance(); }
  MusicManager* Music() { return MusicManager::GetInstance(); }
};

TEST_F(SoundManagerBindingsTest, GetEnumsGivesBothEnumerationsInOneNewTable) {
  // pairs counts every key of the SoundManager table itself, which must be exactly 17.
  EXPECT_EQ(Number("(function() local n = 0 for _ in pairs(SoundManager) do n = n + 1 end return n end)()"), 17);
  // The two results are kept in e and f so that the end of the test can show they are separate
  // tables.
  ASSERT_EQ(Run("e = SoundManager.GetEnums()\nf = SoundManager.GetEnums()"), "");
  // The 77 keys hold the names of both enumerations. SOUND_NONE and SOUND_SFX_NONE are both 0, yet
  // both appear, because the keys are names and not values.
  EXPECT_EQ(Number("(function() local n = 0 for _ in pairs(e) do n = n + 1 end return n end)()"), 77);
  struct Case {
    const char* name;
    int value;
  } cases[] = {{"SOUND_NONE", 0},          {"SOUND_ATTACK", 5},          {"SOUND_WEAPON_4", 13},
               {"SOUND_SFX_NONE", 0},      {"SOUND_SFX_SHOOT_ROCKET", 5}, {"SOUND_SFX_INTERFACE_CLICK", 11},
               {"SOUND_SFX_KRAKEN_IDLE", 41}, {"SOUND_SFX_USE_GROG_WOMAN", 62}};
  for (const Case& c : cases) {
    EXPECT_EQ(Number(std::string("e.") + c.name), c.value) << c.name;
    // rawget bypasses any __index on _G, so the check proves that the name was never set as a
    // global rather than merely hidden.
    EXPECT_TRUE(Bool(std::string("rawget(_G, '") + c.name + "') == nil")) << c.name << " is no global";
  }
  // Two calls, two tables.
  ASSERT_EQ(Run("e.SOUND_DEATH = 99"), "");
  // f still reads 8 after e.SOUND_DEATH was overwritten with 99, so each call builds a fresh
  // table.
  EXPECT_EQ(Number("f.SOUND_DEATH"), 8);
}

TEST_F(SoundManagerBindingsTest, DefinitionsAndPlaysUseTheirDefaults) {
  // AddSFXSound(effect, file): 2D, not looped, never limited.
  ASSERT_EQ(Run("SoundManager.AddSFXSound(11, 'sounds\\\\click.wav')"), "");
  // Two plays with no time between them must both return non-nil, which shows that the default
  // interval never limits. If the first play gave nil, the `and` would skip the second play.
  EXPECT_TRUE(Bool("SoundManager.PlaySFXSound(11) ~= nil and SoundManager.PlaySFXSound(11) ~= nil"));
  ASSERT_NE(LastSound(), nullptr);
  EXPECT_FALSE(LastSound()->Is3D());
  EXPECT_FALSE(LastSound()->IsLooped());
  // With only the effect number given, the instance plays at 1.0.
  EXPECT_FLOAT_EQ(LastSound()->GetVolume(), 1.0f);

  // PlaySFXSound(effect, volume, position, near, far) on a positional effect.
  ASSERT_EQ(Run("SoundManager.AddSFXSound(47, 'sounds\\\\cannon_01.wav', false, true, 5.0)"), "");
  // In the script the order is volume, position, near, far, so 5 becomes the near fade distance
  // and 50 the far one.
  ASSERT_EQ(Run("s = SoundManager.PlaySFXSound(47, 0.5, Vector(1, 2, 3), 5, 50)"), "");
  VSoundObject* boom = LastSound();
  ASSERT_NE(boom, nullptr);
  EXPECT_TRUE(Bool("s ~= nil"));
  EXPECT_FLOAT_EQ(boom->GetVolume(), 0.5f);
  EXPECT_EQ(boom->GetPosition(), VisVector_cl(1, 2, 3));
  EXPECT_FLOAT_EQ(boom->Get3DFadeNear(), 5.0f);
  EXPECT_FLOAT_EQ(boom->Get3DFadeFar(), 50.0f);
  EXPECT_TRUE(boom->IsLooped());
  // No time passes after the play at 75, so a second play inside the 5 s window returns nil.
  EXPECT_TRUE(Bool("SoundManager.PlaySFXSound(47) == nil")) << "within its 5 s";
  // StopSFXSound always fades.
  ASSERT_EQ(Run("SoundManager.StopSFXSound(47)"), "");
  EXPECT_TRUE(boom->IsFadingOut());
  // The fade-out lasts 1.0 s.
  EXPECT_FLOAT_EQ(boom->GetFadeDuration(), 1.0f);

  // AddSound(unit, sound, file): positional; PlaySound at 400 far, 0 near.
  ASSERT_EQ(Run("SoundManager.AddSound(6, 9, 'sounds\\\\cannon_02.wav')"), "");
  // Unit 6 and sound 9 land in the PIRATE_HERO / SOUND_WEAPON_0 pool, which holds one file.
  EXPECT_EQ(Sound()->GetPoolSize(PIRATE_HERO, SOUND_WEAPON_0), 1u);
  EXPECT_TRUE(Bool("SoundManager.PlaySound(6, 9) ~= nil"));
  EXPECT_TRUE(LastSound()->Is3D());
  EXPECT_FLOAT_EQ(LastSound()->Get3DFadeFar(), 400.0f);
  EXPECT_FLOAT_EQ(LastSound()->Get3DFadeNear(), 0.0f);
  // Nothing played: no result at all.
  EXPECT_EQ(Number("select('#', SoundManager.PlaySound(6, 4))"), 0);
  EXPECT_EQ(Number("select('#', SoundManager.PlaySFXSound(30))"), 0);
}

// Numbers outside the enumerations name sounds that do not exist: a definition under
// one is dropped, and a play or stop of one finds no entry.
TEST_F(SoundManagerBindingsTest, NumbersOutsideTheEnumerationsAreUnknownSounds) {
  ASSERT_EQ(Run("for _, n in ipairs({63, 2147483647, -1, -1e300}) do\n"
                "  SoundManager.AddSFXSound(n, 'sounds\\\\click.wav')\n"
                "  SoundManager.AddSound(n, 1, 'sounds\\\\click.wav')\n"
                "  SoundManager.AddSound(6, n, 'sounds\\\\click.wav')\n"
                "end\n"
                "SoundManager.AddSound(32, 1, 'sounds\\\\click.wav')\n"
                "SoundManager.AddSound(6, 14, 'sounds\\\\click.wav')"),
            "");
  // This count is compared at 132, so no play below may create an instance.
  const int sounds = VSoundManager::GlobalManager().GetInstanceCount();
  struct Case {
    const char* number;
    const char* logged;
  } cases[] = {{"63", "CANNOT PLAY SOUND ID 63"},
               {"2147483647", "CANNOT PLAY SOUND ID 2147483647"},
               {"-1", "CANNOT PLAY SOUND ID -1"},
               {"-1e300", "CANNOT PLAY SOUND ID -2147483648"}};
  for (const Case& c : cases) {
    const std::string n = c.number;
    // The log is cleared for each number so that Contains only sees that number's line.
    log.Clear();
    EXPECT_EQ(Number("select('#', SoundManager.PlaySFXSound(" + n + "))"), 0) << n;
    EXPECT_TRUE(log.Contains(c.logged)) << n;
    EXPECT_EQ(Number("select('#', SoundManager.PlaySound(" + n + ", 1))"), 0) << n;
    EXPECT_EQ(Number("select('#', SoundManager.PlaySound(6, " + n + "))"), 0) << n;
    // Stopping an unknown effect raises no script error.
    EXPECT_EQ(Run("SoundManager.StopSFXSound(" + n + ")"), "") << n;
  }
  // The definitions at 110 and 111 created no pools, so these plays also return nothing.
  EXPECT_EQ(Number("select('#', SoundManager.PlaySound(32, 1))"), 0);
  EXPECT_EQ(Number("select('#', SoundManager.PlaySound(6, 14))"), 0);
  EXPECT_EQ(VSoundManager::GlobalManager().GetInstanceCount(), sounds);
}

TEST_F(SoundManagerBindingsTest, MusicEntriesFillThePlaylistsAndPlay) {
  ASSERT_EQ(Run("SoundManager.AddMusic('music\\\\track_a.ogg')\n"
                "SoundManager.AddMusic('music\\\\track_a.ogg', 0.5)\n"
                "SoundManager.AddBattleMusic('music\\\\battle.ogg')\n"
                "SoundManager.SetMenuMusic('music\\\\menu.ogg')\n"
                "SoundManager.SetCreditsMusic('music\\\\credits.ogg', 0.7)\n"
                "SoundManager.SetConversationMusic('music\\\\conversation.ogg')\n"
                "SoundManager.SetSilenceBetweenTracks(5)"),
            "");
  // Playlist entries are appended as given.
  ASSERT_EQ(Music()->GetPlaylist().size(), 2u) << "duplicates are kept";
  // AddMusic without a volume stores 1.0.
  EXPECT_FLOAT_EQ(Music()->GetPlaylist()[0].m_fVolume, 1.0f);
  EXPECT_FLOAT_EQ(Music()->GetPlaylist()[1].m_fVolume, 0.5f);
  EXPECT_EQ(Music()->GetBattlePlaylist().size(), 1u);
  EXPECT_STREQ(Music()->GetMenuMusic().AsChar(), "music\\menu.ogg");
  EXPECT_STREQ(Music()->GetCreditsMusic().AsChar(), "music\\credits.ogg");
  EXPECT_STREQ(Music()->GetConversationMusic().AsChar(), "music\\conversation.ogg");
  EXPECT_FLOAT_EQ(Music()->GetSilenceBetweenTracks(), 5.0f);

  // PlayMusic(name): volume 1.0 at once, the old track out over 0.5 s.
  ASSERT_EQ(Run("SoundManager.StartRandomMusic()"), "");
  EXPECT_EQ(Music()->GetMusicType(), MusicManager::MUSIC_PLAYLIST);
  // A smart pointer to the old instance keeps it inspectable after PlayMusic switches to the other
  // channel.
  VSmartPtr<VSoundObject> old = Music()->GetChannel(Music()->GetCurrentChannelIndex()).m_spInstance;
  ASSERT_EQ(Run("SoundManager.PlayMusic('music\\\\menu.ogg')"), "");
  // The channel reference is taken after PlayMusic, so it reads the new current channel.
  const MusicManager::Channel& cur = Music()->GetChannel(Music()->GetCurrentChannelIndex());
  EXPECT_STREQ(cur.m_trackName.AsChar(), "music\\menu.ogg");
  EXPECT_FLOAT_EQ(cur.m_spInstance->GetVolume(), 1.0f);
  EXPECT_FALSE(cur.m_spInstance->IsFading());
  EXPECT_TRUE(old->IsFadingOut());
  EXPECT_FLOAT_EQ(old->GetFadeDuration(), 0.5f);

  ASSERT_EQ(Run("SoundManager.PauseMusic(true)"), "");
  EXPECT_TRUE(Music()->IsPaused());
  // Both playlists are cleared, independently of each other.
  ASSERT_EQ(Run("SoundManager.ClearMusic()\nSoundManager.ClearBattleMusic()"), "");
  EXPECT_TRUE(Music()->GetPlaylist().empty());
  EXPECT_TRUE(Music()->GetBattlePlaylist().empty());
}

TEST_F(SoundManagerBindingsTest, MissingOrWrongArgumentsRaiseTheirErrorsAndChangeNothing) {
  struct Case {
    const char* code;
    int number;
    // The reported argument number is one above the position in the script call. For example, 'x'
    // is the second argument of AddSound(6, 'x', ...) and is reported as 3.
    const char* function;
    const char* message;
  } cases[] = {
      {"SoundManager.AddSound()", 2, "AddSound", "Expected int"},
      {"SoundManager.AddSound(6, 'x', 'sounds\\\\click.wav')", 3, "AddSound", "Expected int"},
      {"SoundManager.AddSound(6, 2)", 4, "AddSound", "Expected const char*"},
      {"SoundManager.PlaySound(6)", 3, "PlaySound", "Expected int"},
      {"SoundManager.AddSFXSound(11)", 3, "AddSFXSound", "Expected const char*"},
      {"SoundManager.PlaySFXSound('x')", 2, "PlaySFXSound", "Expected int"},
      {"SoundManager.StopSFXSound()", 2, "StopSFXSound", "Expected int"},
      {"SoundManager.SetMenuMusic(3)", 2, "SetMenuMusic", "Expected const char*"},
      {"SoundManager.AddMusic()", 2, "AddMusic", "Expected const char*"},
      {"SoundManager.PlayMusic(nil, 1.0)", 2, "PlayMusic", "Expected const char*"},
      {"SoundManager.SetSilenceBetweenTracks('long')", 2, "SetSilenceBetweenTracks", "Expected float"},
      {"SoundManager.PauseMusic(1)", 2, "PauseMusic", "Expected bool"},
  };
  // Run returns the error text, which must contain the fixture's ArgError message for that
  // argument.
  for (const Case& c : cases)
    EXPECT_THAT(Run(c.code), HasSubstr(ArgError(c.number, c.function, c.message))) << c.code;
  // None of the failed calls changed a pool, the playlist, the silence between tracks (still the
  // default 60 s) or the pause state.
  EXPECT_EQ(Sound()->GetPoolSize(PIRATE_HERO, SOUND_ORDER), 0u);
  EXPECT_TRUE(Music()->GetPlaylist().empty());
  EXPECT_FLOAT_EQ(Music()->GetSilenceBetweenTracks(), 60.0f);
  EXPECT_FALSE(Music()->IsPaused());
}

TEST_F(SoundManagerBindingsTest, TheBundledSoundScriptsDefineEverySoundTheyName) {
  ASSERT_EQ(Run("GameManager.LoadScript('\\\\Scripts\\\\SoundScript.lua')\n"
                "GameManager.LoadScript('\\\\Scripts\\\\SFXSoundInitScript.lua')"),
            "");
  // An empty result from Run is not enough. The log is also searched for script errors and
  // unreadable files coming from the loaded scripts.
  EXPECT_FALSE(log.Contains("Lua error"));
  EXPECT_FALSE(log.Contains("cannot be read"));
  EXPECT_EQ(Sound()->GetPoolSize(PLAYER_HERO, SOUND_ORDER), 3u);
  EXPECT_EQ(Sound()->GetPoolSize(PIRATE_CANNONEER, SOUND_WEAPON_0), 2u);
  // The options screen's effects test sound.
  EXPECT_EQ(Sound()->GetPoolSize(WEAPON, SOUND_WEAPON_1), 1u);
  // The radar's attack alert of a hero's or a plain unit.
  for (UnitType unit : {PLAYER_HERO, PIRATE_HERO, PIRATE_SCALLYWAG})
    EXPECT_EQ(Sound()->GetPoolSize(unit, SOUND_UNDER_ATTACK), 1u) << unit;
  EXPECT_EQ(Music()->GetPlaylist().size(), 2u);
  EXPECT_FALSE(Music()->GetMenuMusic().IsEmpty());

  // Every sound named plays.
  log.Clear();
  // PlaySoundA takes far (400) before near (0).
  EXPECT_NE(Sound()->PlaySoundA(PLAYER_HERO, SOUND_ORDER, 1.0f, VisVector_cl(0, 0, 0), 400.0f, 0.0f), nullptr);
  EXPECT_NE(Sound()->PlaySoundA(PIRATE_HERO, SOUND_UNDER_ATTACK, 1.0f, VisVector_cl(0, 0, 0), 400.0f, 0.0f), nullptr);
  for (SFXTypes t : {SOUND_SFX_INTERFACE_CLICK, SOUND_SFX_SHOOT_CANNON, SOUND_SFX_KRAKEN_IDLE, SOUND_SFX_HIT_SWORD,
                      SOUND_SFX_JOKE, SOUND_SFX_MOVE_SHIP, SOUND_SFX_SHOOT_HARPOON, SOUND_SFX_SHOOT_ROCKET_SHIP,
                      SOUND_SFX_HIT_ROCKET, SOUND_SFX_USE_GROG, SOUND_SFX_USE_GROG_WOMAN})
    EXPECT_NE(Sound()->PlaySFXSound(t, 1.0f, VisVector_cl(0, 0, 0), 0.0f, 400.0f, false), nullptr) << t;
  // Each pointer to a member function is called in turn, and each must leave a live instance on
  // the current channel.
  for (void (MusicManager::*play)() : {&MusicManager::PlayMenuMusic, &MusicManager::PlayBattleMusic,
                                        &MusicManager::PlayConversationMusic, &MusicManager::PlayCreditsMusic}) {
    (Music()->*play)();
    EXPECT_TRUE(Music()->GetChannel(Music()->GetCurrentChannelIndex()).m_spInstance);
  }
  for (int i = 0; i < 4; ++i) {
    Music()->StartRandomMusic(false);
    EXPECT_TRUE(Music()->GetChannel(Music()->GetCurrentChannelIndex()).m_spInstance);
  }
  EXPECT_FALSE(log.Contains("CANNOT PLAY"));
  EXPECT_FALSE(log.Contains("cannot be read"));
}

// A ship's cannon shot draws among the six sounds the ship factory preloads; a
// hero's level-up has its sound too.
TEST_F(SoundManagerBindingsTest, TheBundledEffectsGiveTheCannonItsSixShotsAndTheLevelUpItsSound) {
  ASSERT_EQ(Run("GameManager.LoadScript('\\\\Scripts\\\\SFXSoundInitScript.lua')"), "");
  EXPECT_FALSE(log.Contains("cannot be read"));
  // With a fixed step, each Update advances the clock by 0.25 s, so consecutive shots are 0.25 s
  // apart. The ASSERT_NE at 247 requires every one of these shots to play.
  Vision::Timer.SetFixedTimeStep(0.25f);
  std::set<std::string> shots;
  // 200 draws must cover all six files.
  for (int i = 0; i < 200; ++i) {
    Vision::Timer.Update();
    VSoundObject* shot = Sound()->PlaySFXSound(SOUND_SFX_SHOOT_CANNON, 1.0f, VisVector_cl(0, 0, 0), 100.0f, 400.0f, false);
    ASSERT_NE(shot, nullptr);
    ASSERT_NE(shot->GetResource(), nullptr);
    std::string file = shot->GetResource()->GetFileName();
    // The name is lowercased and cut after its last slash or backslash. When there is none,
    // find_last_of gives npos, and npos + 1 wraps to 0, which keeps the whole name.
    for (char& c : file) c = (char)std::tolower((unsigned char)c);
    shots.insert(file.substr(file.find_last_of("\\/") + 1));
  }
  // Turns the fixed step off again.
  Vision::Timer.SetFixedTimeStep(0.0f);
  EXPECT_EQ(shots, (std::set<std::string>{"fx_cannon00.wav", "fx_cannon01.wav", "fx_cannon02.wav", "fx_cannon03.wav",
                                          "fx_cannon04.wav", "fx_cannon05.wav"}));
  EXPECT_NE(Sound()->PlaySFXSound(SOUND_SFX_LEVELUP, 1.0f, VisVector_cl(0, 0, 0), 10.0f, 400.0f, false), nullptr);
  EXPECT_FALSE(log.Contains("CANNOT PLAY"));
}

}  // namespace
