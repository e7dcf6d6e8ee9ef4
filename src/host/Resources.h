// Resources: the packaged assets under the engine's asset root (the build's assets/ folder
// unless the engine was given another). Text by path, audio clips (".wav") by path or by
// folder, templates by the path they were registered under. A missing resource is a normal
// answer (nullopt, an empty list, an empty Template), never an error.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "host/audio/Audio.h"
#include "host/engine/Templates.h"

namespace host {

class Resources {
  public:
    // The current engine's asset root.
    static std::filesystem::path Root();
    // "<root>/<path>", then with ".json", then with ".txt".
    static std::optional<std::string> LoadText(const std::string& path);
    // The same, refusing a text longer than maxBytes (never read further): nullopt with the
    // reason, naming the file, in *fault ("" for a missing resource).
    static std::optional<std::string> LoadText(const std::string& path, std::size_t maxBytes,
                                               std::string* fault);
    // "<root>/<path>" or "<root>/<path>.wav"; the clip is named after the file, without
    // extension, and its length is read from the WAV header.
    static std::optional<AudioClip> LoadAudioClip(const std::string& path);
    // Every readable ".wav" under a folder (and its subfolders), in path order.
    static std::vector<AudioClip> LoadAllAudioClips(const std::string& folder);
    static host::Template Template(const std::string& path);

    // A clip from a WAV file anywhere; nullopt (and *error) when it is not a PCM WAV file.
    static std::optional<AudioClip> ReadWav(const std::filesystem::path& file,
                                            std::string* error = nullptr);
};

} // namespace host
