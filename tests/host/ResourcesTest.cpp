#include <gtest/gtest.h>

#include "TempDir.h"
#include "WavFile.h"
#include "host/Log.h"
#include "host/Resources.h"
#include "host/engine/Engine.h"

using namespace host;
using testing_support::TempDir;
using testing_support::WriteBytes;
using testing_support::WriteWav;

namespace {

struct AssetWorld {
    TempDir dir;
    Engine engine;
    AssetWorld() { engine.SetAssetRoot(dir.path()); }
};

} // namespace

TEST(Resources, TextIsFoundByPathThenWithJsonThenWithTxt) {
    AssetWorld w;
    WriteBytes(w.dir / "Config/GoogleSdkLocalConfig.json", "{\"appId\":\"a\"}");
    WriteBytes(w.dir / "Config/Notes.txt", "notes");
    WriteBytes(w.dir / "Config/Both.json", "json");
    WriteBytes(w.dir / "Config/Both.txt", "txt");
    WriteBytes(w.dir / "Config/Exact", "exact");
    WriteBytes(w.dir / "Config/Exact.json", "not this");
    EXPECT_EQ(Resources::LoadText("Config/GoogleSdkLocalConfig"), "{\"appId\":\"a\"}");
    EXPECT_EQ(Resources::LoadText("Config/GoogleSdkLocalConfig.json"), "{\"appId\":\"a\"}");
    EXPECT_EQ(Resources::LoadText("Config/Notes"), "notes");
    EXPECT_EQ(Resources::LoadText("Config/Both"), "json");
    EXPECT_EQ(Resources::LoadText("Config/Exact"), "exact");
}

TEST(Resources, AMissingResourceIsNulloptWithNothingLogged) {
    AssetWorld w;
    LogCapture log;
    EXPECT_EQ(Resources::LoadText("Config/RechargeProductCatalog"), std::nullopt);
    EXPECT_EQ(Resources::LoadText("Config"), std::nullopt); // a folder is not a text
    EXPECT_EQ(Resources::LoadAudioClip("Audio/BGM"), std::nullopt);
    EXPECT_TRUE(Resources::LoadAllAudioClips("Audio").empty());
    EXPECT_FALSE(Resources::Template("UI/LoadingView"));
    EXPECT_TRUE(log.Lines().empty());
}

TEST(Resources, PathsOutsideTheAssetRootAreNotResources) {
    AssetWorld w;
    WriteBytes(w.dir / "inside/secret.txt", "x");
    Engine other;
    other.SetAssetRoot(w.dir / "inside/assets");
    for (const char* path : {"../secret", "../secret.txt", "a/../../secret", "/etc/hostname"})
        EXPECT_EQ(Resources::LoadText(path), std::nullopt) << path;
}

TEST(Resources, ATextLongerThanItsLimitIsNotReadAndTheFileIsNamed) {
    AssetWorld w;
    WriteBytes(w.dir / "Config/Small.json", "12345678");
    WriteBytes(w.dir / "Config/Large.json", std::string(9, 'x'));
    std::string fault;
    EXPECT_EQ(Resources::LoadText("Config/Large", 8, &fault), std::nullopt);
    EXPECT_EQ(fault, (w.dir / "Config/Large.json").string() +
                         ": the text is 9 bytes, more than the limit of 8");
    EXPECT_EQ(Resources::LoadText("Config/Small", 8, &fault), "12345678");
    EXPECT_EQ(fault, "");
    EXPECT_EQ(Resources::LoadText("Config/Missing", 8, &fault), std::nullopt);
    EXPECT_EQ(fault, "") << "a missing resource is a normal answer";
}

TEST(Resources, AudioClipLengthComesFromTheWavHeader) {
    AssetWorld w;
    WriteWav(w.dir / "Audio/Click.wav", 0.25f, 8000);
    WriteWav(w.dir / "Audio/BGM.wav", 2.0f, 44100, 2, true);
    auto click = Resources::LoadAudioClip("Audio/Click");
    ASSERT_TRUE(click);
    EXPECT_EQ(click->name, "Click");
    EXPECT_FLOAT_EQ(click->length, 0.25f);
    EXPECT_EQ(click->path, (w.dir / "Audio/Click.wav").string());
    auto music = Resources::LoadAudioClip("Audio/BGM.wav");
    ASSERT_TRUE(music);
    EXPECT_FLOAT_EQ(music->length, 2.0f);
}

TEST(Resources, ABrokenWavIsAWarningNotAClip) {
    AssetWorld w;
    WriteBytes(w.dir / "Audio/Noise.wav", std::string("RIFF\x04\x00\x00\x00WAVE", 12));
    WriteBytes(w.dir / "Audio/Text.wav", "just text");
    LogCapture log;
    EXPECT_EQ(Resources::LoadAudioClip("Audio/Noise"), std::nullopt);
    EXPECT_EQ(Resources::LoadAudioClip("Audio/Text"), std::nullopt);
    EXPECT_EQ(log.Count(LogLevel::Warning), 2u);
    EXPECT_TRUE(log.ContainsSubstring("Noise.wav: no samples"));
    EXPECT_TRUE(log.ContainsSubstring("Text.wav: not a WAV file"));
}

TEST(Resources, AllClipsOfAFolderInPathOrder) {
    AssetWorld w;
    WriteWav(w.dir / "Audio/Win.wav", 1.0f);
    WriteWav(w.dir / "Audio/Click.wav", 0.1f);
    WriteWav(w.dir / "Audio/Extra/Key.wav", 0.5f);
    WriteBytes(w.dir / "Audio/readme.txt", "not a clip");
    WriteWav(w.dir / "Other/Buy.wav", 0.3f);
    std::vector<std::string> names;
    for (const AudioClip& c : Resources::LoadAllAudioClips("Audio"))
        names.push_back(c.name);
    EXPECT_EQ(names, (std::vector<std::string>{"Click", "Key", "Win"}));
}

TEST(Resources, TemplatesAreThoseRegisteredWithTheEngine) {
    AssetWorld w;
    w.engine.RegisterTemplate("UI/LoadingView", [](GameObject&) {});
    auto t = Resources::Template("UI/LoadingView");
    EXPECT_TRUE(t);
    EXPECT_EQ(t.path, "UI/LoadingView");
    EXPECT_FALSE(Resources::Template("UI/Missing"));
}

TEST(Resources, WithoutAnAssetRootTheBuildsAssetsAreUsed) {
    Engine engine;
    EXPECT_EQ(Resources::Root(), std::filesystem::path(TANGLE_DEFAULT_ASSET_DIR));
}
