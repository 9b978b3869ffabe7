/*
 * Finds built nav meshes by a 64-bit hash of their geometry and settings, so a level need not be
 * built again. find tries this process's memory, then the baked folder, then the user's folder;
 * bytes from any of them go through NavMesh::from_data before use. store fills memory and writes
 * the user's file. One mutex guards the shared state and is not recursive, so functions that lock
 * it must not be called while it is held. File trouble is never fatal: reading leaves a note,
 * writing gives up quietly.
 */
#include "engine/nav/nav_cache.h"

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <fstream>
#include <mutex>
#include <optional>
#include <system_error>
#include <unordered_map>

#include <unistd.h>

#include "engine/core/paths.h"
#include "engine/nav/nav_baked.h"

namespace engine::nav_cache {

namespace {

// Bump when the build's parameters or the file layout change, so older files read as stale.
constexpr uint32_t kFormat = 1;
constexpr char kMagic[8] = {'R', 'G', 'N', 'A', 'V', 'M', 'S', 'H'};
// Adds up to 40 bytes: magic at 0, format at 8, four zero bytes at 12, key at 16, payload size at
// 24, checksum at 32. read_file and write_file both depend on these offsets.
constexpr size_t kHeaderSize = 8 + 4 + 4 + 8 + 8 + 8;
constexpr uint64_t kMaxFile = 64u << 20;
constexpr size_t kMemoryEntries = 16;

// A running hash: successive adds give the same result as one add of the joined bytes. Keys and
// checksums both come from it, so changing a constant orphans the files already written.
struct Fnv {
    uint64_t h = 1469598103934665603ull;
    void add(const void* p, size_t n) {
        const auto* b = static_cast<const unsigned char*>(p);
        for (size_t i = 0; i < n; ++i) h = (h ^ b[i]) * 1099511628211ull;
    }
    // Hashes the value's raw bytes, so T must have no padding, whose contents are not fixed.
    template <class T>
    void add(const T& v) {
        add(&v, sizeof(T));
    }
};

uint64_t checksum(const std::vector<unsigned char>& data) {
    Fnv f;
    f.add(data.data(), data.size());
    return f.h;
}

// The mutex guards every field. meshes and order hold the same keys, so they must be changed
// together; dir stays unset until it is first chosen or asked for.
struct Memory {
    std::mutex mutex;
    std::unordered_map<uint64_t, std::vector<unsigned char>> meshes;
    std::deque<uint64_t> order;  // oldest first
    std::optional<std::filesystem::path> dir;
    bool use_baked = true;
};

Memory& memory() {
    static Memory m;
    return m;
}

std::filesystem::path default_dir() {
    // Set but empty counts here, unlike the two below: it gives an empty path, which turns the
    // user's file cache off.
    if (const char* env = std::getenv("ROBOT_GAME_NAV_CACHE")) return env;
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg)
        return std::filesystem::path(xdg) / "robot-game" / "navmesh";
    if (const char* home = std::getenv("HOME"); home && *home)
        return std::filesystem::path(home) / ".cache" / "robot-game" / "navmesh";
    return {};
}

// Lowest byte first whatever the machine's order: 1 becomes 1, 0, 0, 0. get reads it back the same
// way.
void put_u32(std::vector<unsigned char>& out, uint32_t v) {
    for (int i = 0; i < 4; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
void put_u64(std::vector<unsigned char>& out, uint64_t v) {
    for (int i = 0; i < 8; ++i) out.push_back(static_cast<unsigned char>(v >> (8 * i)));
}
uint64_t get(const std::vector<unsigned char>& in, size_t at, int bytes) {
    uint64_t v = 0;
    for (int i = 0; i < bytes; ++i) v |= static_cast<uint64_t>(in[at + static_cast<size_t>(i)]) << (8 * i);
    return v;
}

// The payload of a cache file, or nothing with `note` saying what is wrong with it.
std::optional<std::vector<unsigned char>> read_file(const std::filesystem::path& path, uint64_t key,
                                                    std::string& note) {
    std::error_code ec;
    // A missing file is the ordinary case, so the note stays empty and find has nothing to report.
    if (!std::filesystem::is_regular_file(path, ec)) return std::nullopt;
    const uint64_t size = std::filesystem::file_size(path, ec);
    // Must come before the reads below: it keeps the header offsets inside the buffer, the
    // subtraction of kHeaderSize from wrapping, and the allocation within 64 MiB.
    if (ec || size < kHeaderSize || size > kMaxFile) {
        note = "wrong size";
        return std::nullopt;
    }
    std::ifstream in(path, std::ios::binary);
    std::vector<unsigned char> bytes(static_cast<size_t>(size));
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        note = "unreadable";
        return std::nullopt;
    }
    if (std::memcmp(bytes.data(), kMagic, sizeof kMagic) != 0) {
        note = "not a nav mesh cache file";
        return std::nullopt;
    }
    if (get(bytes, 8, 4) != kFormat) {
        note = "an older format";
        return std::nullopt;
    }
    if (get(bytes, 16, 8) != key) {
        note = "made for other geometry";
        return std::nullopt;
    }
    const uint64_t payload = get(bytes, 24, 8);
    if (payload != size - kHeaderSize) {
        note = "truncated";
        return std::nullopt;
    }
    std::vector<unsigned char> data(bytes.begin() + kHeaderSize, bytes.end());
    if (checksum(data) != get(bytes, 32, 8)) {
        note = "damaged (checksum)";
        return std::nullopt;
    }
    return data;
}

void write_file(const std::filesystem::path& path, uint64_t key, const std::vector<unsigned char>& data) {
    std::error_code ec;
    std::filesystem::create_directories(path.parent_path(), ec);
    std::vector<unsigned char> header(kMagic, kMagic + sizeof kMagic);
    put_u32(header, kFormat);
    put_u32(header, 0);
    put_u64(header, key);
    put_u64(header, data.size());
    put_u64(header, checksum(data));
    // Written beside the target and renamed over it, so a reader never sees half a file.
    std::filesystem::path tmp = path;
    static std::atomic<unsigned> counter{0};
    // The process id and counter give each writer its own temporary file, so two that store the
    // same key at once do not mix their bytes.
    tmp += ".tmp" + std::to_string(getpid()) + "-" + std::to_string(counter++);
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(header.data()), static_cast<std::streamsize>(header.size()));
        out.write(reinterpret_cast<const char*>(data.data()), static_cast<std::streamsize>(data.size()));
        // Also catches a file that could not be opened, since the stream is then already failed
        // and the writes did nothing.
        if (!out.flush()) {
            out.close();
            std::filesystem::remove(tmp, ec);
            return;
        }
    }
    std::filesystem::rename(tmp, path, ec);
    if (ec) std::filesystem::remove(tmp, ec);
}

}  // namespace

uint64_t key_of(const std::vector<Vec3>& vertices, const std::vector<int>& indices,
                const NavMeshSettings& s) {
    // Each input that shapes the mesh must be hashed, or two different meshes share a key. The
    // counts go in before the arrays to mark where each one ends.
    Fnv f;
    f.add(kFormat);
    f.add(s.agent_radius);
    f.add(s.agent_height);
    f.add(s.max_climb);
    f.add(s.max_slope);
    f.add(s.cell_size);
    f.add(s.cell_height);
    f.add(s.max_cells);
    // Counts as 64-bit numbers, so a build where size_t is 32 bits (the browser's) names the same file.
    f.add(static_cast<uint64_t>(vertices.size()));
    f.add(vertices.data(), vertices.size() * sizeof(Vec3));
    f.add(static_cast<uint64_t>(indices.size()));
    f.add(indices.data(), indices.size() * sizeof(int));
    return f.h;
}

std::filesystem::path dir() {
    Memory& m = memory();
    std::lock_guard lock(m.mutex);
    if (!m.dir) m.dir = default_dir();
    return *m.dir;
}

void set_dir(std::filesystem::path d) {
    Memory& m = memory();
    std::lock_guard lock(m.mutex);
    m.dir = std::move(d);
}

void set_default_dir(std::filesystem::path d) {
    Memory& m = memory();
    std::lock_guard lock(m.mutex);
    // Has no effect once dir() has run, because that call fills in the default. An empty path set
    // earlier also counts as chosen.
    if (!m.dir) m.dir = std::move(d);
}

namespace {

std::filesystem::path file_in(const std::filesystem::path& d, uint64_t key) {
    if (d.empty()) return {};
    char name[32];
    // Sixteen hex digits with leading zeros, so key 255 is 00000000000000ff.navmesh; with the
    // ending that is 25 bytes, within the buffer.
    std::snprintf(name, sizeof name, "%016llx.navmesh", static_cast<unsigned long long>(key));
    return d / name;
}

}  // namespace

std::filesystem::path file_of(uint64_t key) {
    return file_in(dir(), key);
}

std::filesystem::path baked_dir() {
    return assets_dir() / "navmesh";
}

void use_baked(bool use) {
    Memory& m = memory();
    std::lock_guard lock(m.mutex);
    m.use_baked = use;
}

bool uses_baked() {
    Memory& m = memory();
    std::lock_guard lock(m.mutex);
    return m.use_baked;
}

void clear_memory() {
    Memory& m = memory();
    std::lock_guard lock(m.mutex);
    m.meshes.clear();
    m.order.clear();
}

std::unique_ptr<NavMesh> find(uint64_t key, const NavMeshSettings& settings, std::string& note) {
    std::vector<unsigned char> data;
    {
        // Copies the bytes out and lets go of the lock before parsing or reading files; uses_baked
        // and file_of below take the same mutex and would deadlock.
        Memory& m = memory();
        std::lock_guard lock(m.mutex);
        if (auto it = m.meshes.find(key); it != m.meshes.end()) data = it->second;
    }
    std::string error;
    if (!data.empty()) return NavMesh::from_data(std::move(data), settings, error);
    // A baked file that fails its checks is passed over for the user's cache, and the note says why.
    std::unique_ptr<NavMesh> mesh;
    for (const std::filesystem::path& path :
         {uses_baked() ? file_in(baked_dir(), key) : std::filesystem::path(), file_of(key)}) {
        if (path.empty()) continue;
        std::string why;
        auto payload = read_file(path, key, why);
        if (payload) {
            mesh = NavMesh::from_data(std::move(*payload), settings, error);
            if (mesh) break;
            why = error;
        }
        // Keeps the first reason only, so a fault in the baked file is not overwritten by one in
        // the user's.
        if (!why.empty() && note.empty()) note = why;
    }
    if (!mesh) return nullptr;
    note.clear();
    Memory& m = memory();
    std::lock_guard lock(m.mutex);
    // Another thread may have added the key meanwhile; order gets it only when the insert
    // happened, so no key is queued twice.
    if (m.meshes.emplace(key, mesh->data()).second) m.order.push_back(key);
    return mesh;
}

void store(uint64_t key, const NavMesh& mesh) {
    {
        Memory& m = memory();
        std::lock_guard lock(m.mutex);
        if (m.meshes.emplace(key, mesh.data()).second) m.order.push_back(key);
        // Drops the keys added longest ago until 16 are left. Finding a mesh again does not renew
        // its place.
        while (m.order.size() > kMemoryEntries) {
            m.meshes.erase(m.order.front());
            m.order.pop_front();
        }
    }
    // Runs after the lock is released, as file_of locks it again and writing may be slow.
    if (const std::filesystem::path path = file_of(key); !path.empty()) write_file(path, key, mesh.data());
}

}  // namespace engine::nav_cache
