/*
 * Turns resource paths into files under one root and reads them as text or as audio clip
 * descriptions. Text and single clips go through Locate, which tries suffixes in order and keeps
 * paths inside the root; the folder scan makes its own check of the same kind. Clips pass through
 * ReadWav, which takes the length from the header and leaves the samples unread. A missing file
 * gives an empty result silently, while one that exists but cannot be read is logged or reported
 * through an error string.
 */
#include "host/Resources.h"

#include <algorithm>
#include <cstdint>
#include <fstream>
#include <sstream>

#include "base/TextFile.h"
#include "host/Log.h"
#include "host/engine/Engine.h"

namespace host {

namespace fs = std::filesystem;

namespace {

// The file for a resource path, or nullopt when none exists. Paths that would leave the
// asset root are not resources.
std::optional<fs::path> Locate(const std::string& path,
                               std::initializer_list<const char*> suffixes) {
    // Normalizing first exposes a climb hidden in the middle: "a/../../x" becomes "../x" and is
    // refused, while "a/../b" becomes "b" and is accepted. The check is on the text of the path
    // only, so symbolic links are not resolved.
    fs::path relative = fs::path(path).lexically_normal();
    if (path.empty() || relative.is_absolute() || *relative.begin() == "..") return std::nullopt;
    fs::path base = Resources::Root() / relative;
    std::error_code ec;
    for (const char* suffix : suffixes) {
        fs::path candidate = base;
        // Appends to the name without replacing an extension: "a.b" with ".json" gives "a.b.json".
        candidate += suffix;
        if (fs::is_regular_file(candidate, ec)) return candidate;
    }
    return std::nullopt;
}

uint32_t U32(const unsigned char* p) {
    // WAV numbers are little-endian: bytes 44 AC 00 00 (hex) give 44100. Each byte is widened
    // before the shift, since a high top byte shifted by 24 would not fit a signed int.
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
uint16_t U16(const unsigned char* p) {
    return uint16_t(p[0] | p[1] << 8);
}

} // namespace

fs::path Resources::Root() {
    // Works without a running engine too, falling back to the directory fixed at build time.
    Engine* e = Engine::CurrentOrNull();
    if (e && !e->AssetRoot().empty()) return e->AssetRoot();
    return TANGLE_DEFAULT_ASSET_DIR;
}

std::optional<std::string> Resources::LoadText(const std::string& path) {
    std::string fault;
    auto text = LoadText(path, std::string::npos - 1, &fault);
    // An empty fault means the resource was not found, which is not worth a warning.
    if (!text && !fault.empty()) Log::Warning("Resources: " + fault);
    return text;
}

std::optional<std::string> Resources::LoadText(const std::string& path, std::size_t maxBytes,
                                               std::string* fault) {
    if (fault) fault->clear();
    auto file = Locate(path, {"", ".json", ".txt"});
    if (!file) return std::nullopt;
    std::string why;
    auto text = base::ReadTextFile(*file, maxBytes, &why);
    if (!text && fault) *fault = file->string() + ": " + why;
    return text;
}

std::optional<AudioClip> Resources::ReadWav(const fs::path& file, std::string* error) {
    auto fail = [&](const std::string& why) -> std::optional<AudioClip> {
        if (error) *error = file.string() + ": " + why;
        return std::nullopt;
    };
    std::ifstream in(file, std::ios::binary);
    if (!in) return fail("cannot open");
    unsigned char header[12];
    if (!in.read(reinterpret_cast<char*>(header), 12) ||
        std::string(reinterpret_cast<char*>(header), 4) != "RIFF" ||
        std::string(reinterpret_cast<char*>(header) + 8, 4) != "WAVE")
        return fail("not a WAV file");
    uint32_t byteRate = 0;
    uint16_t format = 0;
    // Walk the chunks: "fmt " gives the byte rate, "data" the size of the samples.
    unsigned char chunk[8];
    while (in.read(reinterpret_cast<char*>(chunk), 8)) {
        std::string id(reinterpret_cast<char*>(chunk), 4);
        uint32_t size = U32(chunk + 4);
        if (id == "fmt ") {
            unsigned char fmt[16];
            if (size < 16 || !in.read(reinterpret_cast<char*>(fmt), 16))
                return fail("broken format chunk");
            format = U16(fmt);
            byteRate = U32(fmt + 8);
            // Skips the rest of a longer format chunk. RIFF pads odd-sized chunks to an even
            // length, hence the extra byte; without it the next chunk header would be read one
            // byte off.
            in.seekg(std::streamoff(size - 16 + (size & 1)), std::ios::cur);
        } else if (id == "data") {
            // Also keeps the division below from dividing by zero when the format chunk holds a
            // zero rate.
            if (!byteRate) return fail("samples before the format chunk");
            if (format != 1 && format != 3 && format != 0xFFFE)
                return fail("unsupported sample format " + std::to_string(format));
            AudioClip clip;
            clip.name = file.stem().string();
            // Bytes of samples over bytes per second: 352800 / 176400 gives 2 seconds.
            clip.length = float(double(size) / byteRate);
            clip.path = file.string();
            return clip;
        } else {
            in.seekg(std::streamoff(size + (size & 1)), std::ios::cur);
        }
    }
    return fail("no samples");
}

std::optional<AudioClip> Resources::LoadAudioClip(const std::string& path) {
    // The suffixed name wins, so "click" finds "click.wav" before a file called just "click". The
    // extension test then rejects a bare match of another type, and it is case-sensitive.
    auto file = Locate(path, {".wav", ""});
    if (!file || file->extension() != ".wav") return std::nullopt;
    std::string error;
    auto clip = ReadWav(*file, &error);
    if (!clip) Log::Warning("Resources: " + error);
    return clip;
}

std::vector<AudioClip> Resources::LoadAllAudioClips(const std::string& folder) {
    std::vector<AudioClip> clips;
    fs::path relative = fs::path(folder).lexically_normal();
    // An empty folder name is allowed and means the whole root; the emptiness test must come
    // before begin() is dereferenced.
    if (relative.is_absolute() || (!relative.empty() && *relative.begin() == "..")) return clips;
    std::error_code ec;
    fs::path dir = Root() / relative;
    if (!fs::is_directory(dir, ec)) return clips;
    std::vector<fs::path> files;
    for (auto it = fs::recursive_directory_iterator(dir, ec); !ec && it != fs::end(it);
         it.increment(ec))
        if (it->is_regular_file(ec) && it->path().extension() == ".wav")
            files.push_back(it->path());
    // Directory iteration has no defined order, so sorting makes the result repeatable.
    std::sort(files.begin(), files.end());
    for (const fs::path& f : files) {
        std::string error;
        // One unreadable file costs only its own clip; the rest still load.
        if (auto clip = ReadWav(f, &error))
            clips.push_back(std::move(*clip));
        else
            Log::Warning("Resources: " + error);
    }
    return clips;
}

host::Template Resources::Template(const std::string& path) {
    Engine* e = Engine::CurrentOrNull();
    // Only the engine's registry is consulted, not the disk, so a template must be registered
    // before it is asked for.
    if (!e || !e->HasTemplate(path)) return {};
    return host::Template(path);
}

} // namespace host
