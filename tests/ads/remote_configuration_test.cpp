// The remote ad configuration against a real HTTPS server on 127.0.0.1, with a certificate authority and
// a signing key made for this run only.
#include <gtest/gtest.h>
#include <signal.h>
#include <sodium.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ads/mediation/RemoteAdConfiguration.h"
#include "engine/core/paths.h"
#include "fake_adapters.h"
#include "support/world.h"

namespace {

namespace fs = std::filesystem;
using Quillon::RemoteAdConfiguration;

std::string hex(const unsigned char* data, size_t size) {
    // sodium_bin2hex also writes a closing NUL and needs room for it: a 64-byte signature takes
    // 129 characters, and pop_back leaves the 128 digits.
    std::string out(size * 2 + 1, '\0');
    sodium_bin2hex(out.data(), out.size(), data, size);
    out.pop_back();
    return out;
}

void write(const fs::path& file, const std::string& text) {
    fs::create_directories(file.parent_path());
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before a fetch can ask for it.
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

// Binary mode keeps the bytes as they are, which matters because signatures cover exact bytes. A
// file that cannot be opened reads as an empty string.
std::string read(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// The shipped configuration with another version: a file the checker passes.
std::string configuration(int version) {
    auto data =
        nlohmann::json::parse(read(fs::path(ROBOT_GAME_SOURCE_ASSETS) / "resources" / "Ad Sequence.json"));
    data["version"] = version;
    return data.dump(2);
}

// The folder, server process, certificates and signing keys are static and serve the whole suite,
// since making them is slow. Each test gets its own world, app services and an empty cache folder.
class RemoteConfiguration : public ads_test::AdsTest {
  protected:
    static void SetUpTestSuite() {
        // sodium_init returns 1 when the library is already initialized, so only a negative result
        // is a failure.
        ASSERT_GE(sodium_init(), 0);
        // mkdtemp writes the chosen name over the X's, so this has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/remote_config_XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        const std::string d = dir.string();
        // A test authority and a server certificate for 127.0.0.1 that it signs.
        const std::string script =
            "cd '" + d +
            "' && openssl req -x509 -newkey rsa:2048 -nodes -keyout ca.key -out ca.pem -days 1 "
            "-subj '/CN=Test authority' 2>/dev/null && openssl req -newkey rsa:2048 -nodes -keyout "
            "server.key "
            "-out server.csr -subj '/CN=127.0.0.1' 2>/dev/null && printf 'subjectAltName=IP:127.0.0.1\\n' > "
            "ext.cnf && openssl x509 -req -in server.csr -CA ca.pem -CAkey ca.key -CAcreateserial -out "
            "server.pem -days 1 -extfile ext.cnf 2>/dev/null";
        // The steps are joined with &&, so the result is 0 only if all of them worked. The
        // certificate names the address as a subjectAltName because the URLs below use the IP
        // address, not a host name.
        ASSERT_EQ(std::system(script.c_str()), 0);
        int out[2];
        // The child's standard output becomes this pipe, and the port number the server prints
        // comes back through it.
        ASSERT_EQ(pipe(out), 0);
        server = fork();
        if (server == 0) {
            // Ends with this program even when it crashes, so no server holds the test runner's output.
            prctl(PR_SET_PDEATHSIG, SIGTERM);
            dup2(out[1], 1);
            close(out[0]);
            const std::string py = fs::path(__FILE__).parent_path() / "https_server.py";
            execlp("python3", "python3", py.c_str(), (d + "/www").c_str(), (d + "/server.pem").c_str(),
                   (d + "/server.key").c_str(), "3", nullptr);
            // Reached only when python3 could not be started. _exit ends the child at once, so it
            // does not go on as a second copy of the test program.
            _exit(127);
        }
        // Without closing this copy of the write end, the read below would never see the end of
        // the pipe, and a server that died before printing its port would hang the suite instead
        // of failing it.
        close(out[1]);
        fs::create_directories(dir / "www");
        FILE* f = fdopen(out[0], "r");
        // Blocks until the server has printed its port, so no test runs before the port is known.
        ASSERT_EQ(std::fscanf(f, "%d", &port), 1);
        std::fclose(f);
        crypto_sign_keypair(publicKey, secretKey);
    }
    static void TearDownTestSuite() {
        // The value stays -1 when setup failed before or at the fork, and kill with -1 would
        // signal every process this user may signal.
        if (server > 0) {
            kill(server, SIGTERM);
            waitpid(server, nullptr, 0);
        }
        // With an error code, a failed removal is ignored instead of throwing out of the teardown.
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void SetUp() override {
        AdsTest::SetUp();
        std::error_code ec;
        // A file cached by an earlier test would break the checks that a refused answer leaves no
        // cache file.
        fs::remove_all(dir / "cache", ec);
        app.trusted_authority = (dir / "ca.pem").string();
    }

    // The signature is detached, so the body is served unchanged and the signature in a file
    // beside it. Passing another key makes a well-formed signature that publicKey does not match.
    static std::string sign(const std::string& body, const unsigned char* key = secretKey) {
        unsigned char sig[crypto_sign_BYTES];
        crypto_sign_detached(sig, nullptr, reinterpret_cast<const unsigned char*>(body.data()), body.size(),
                             key);
        return hex(sig, sizeof sig);
    }
    // Serves a file with its signature and sets up a fetch of it.
    RemoteAdConfiguration::Setup serve(const std::string& name, const std::string& body,
                                       const std::string& sig, double timeout = 5) {
        write(dir / "www" / name, body);
        write(dir / "www" / (name + ".sig"), sig + "\n");
        RemoteAdConfiguration::Setup setup;
        setup.remote.url = "https://127.0.0.1:" + std::to_string(port) + "/" + name;
        setup.remote.timeout = timeout;
        setup.remote.publicKey = hex(publicKey, sizeof publicKey);
        // With 1 in use, configuration(2) counts as newer and configuration(1) does not.
        setup.versionInUse = 1;
        setup.cacheDir = dir / "cache";
        setup.assets = ROBOT_GAME_SOURCE_ASSETS;
        return setup;
    }
    // Waits for the answer; the fetch itself never blocks.
    RemoteAdConfiguration::Answer fetch(const RemoteAdConfiguration::Setup& setup) {
        RemoteAdConfiguration remote;
        const auto start = std::chrono::steady_clock::now();
        remote.Start(app, setup);
        // Start has to return well before the answer is there, even for a slow or unreachable
        // server; the waiting is done by the loop below.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(200));
        for (int i = 0; i < 200; ++i) {
            // The outer test only says that an answer has arrived, which may itself be an error.
            // The loop gives up after 200 waits of 50 ms, about 10 seconds.
            if (auto answer = remote.Take()) return *answer;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ADD_FAILURE() << "no answer";
        return engine::Error("no answer");
    }

    inline static fs::path dir;
    inline static pid_t server = -1;
    inline static int port = 0;
    inline static unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    inline static unsigned char secretKey[crypto_sign_SECRETKEYBYTES];
    // Used by the direct fetches only; a mediation in the world uses the world's own app services.
    engine::AppServices app;
};

TEST_F(RemoteConfiguration, AGoodNewerFileIsUsedAndCached) {
    const std::string body = configuration(2);
    const auto answer = fetch(serve("good.json", body, sign(body)));
    ASSERT_TRUE(answer) << answer.message();
    EXPECT_EQ((*answer)->version, 2);
    // The cache must hold the very bytes that were signed, not the JSON written out again.
    EXPECT_EQ(read(RemoteAdConfiguration::CacheFile(dir / "cache")), body);

    // The next run starts with the cached one, checked again against the bundled key and version.
    auto setup = serve("good.json", body, sign(body));
    auto cached = RemoteAdConfiguration::LoadCached(setup);
    ASSERT_TRUE(cached) << cached.message();
    EXPECT_EQ((*cached)->version, 2);
    setup.versionInUse = 2;  // the bundled file caught up: the cache is no longer newer
    const auto outdated = RemoteAdConfiguration::LoadCached(setup);
    EXPECT_FALSE(outdated);
    EXPECT_EQ(outdated.message(), "its version is not above 2, the one in use");
}

// Games that run side by side (or test programs) check candidates in the same folder at once; none may
// read or remove another's.
TEST_F(RemoteConfiguration, ChecksRunningAtOnceDoNotShareTheirCandidateFile) {
    const std::string body = configuration(2), sig = sign(body);
    auto setup = serve("good.json", body, sig);
    setup.cacheDir.clear();  // the checks then write into the temporary folder
    std::vector<pid_t> checks;
    // Six processes with 20 checks each give 120 checks that overlap. The input is good, so a
    // failed check means that another process got in its way.
    for (int c = 0; c < 6; ++c) {
        const pid_t pid = fork();
        ASSERT_GE(pid, 0);
        if (pid == 0) {
            for (int i = 0; i < 20; ++i)
                if (!RemoteAdConfiguration::Verify(body, sig, setup)) _exit(1);
            // Returning instead would let each child run the remaining tests and the teardown that
            // stops the shared server.
            _exit(0);
        }
        checks.push_back(pid);
    }
    for (const pid_t pid : checks) {
        int status = 0;
        ASSERT_EQ(waitpid(pid, &status, 0), pid);
        // A child killed by a signal has no exit status, so a normal exit is tested first.
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << "a check failed: " << status;
    }
}

TEST_F(RemoteConfiguration, EveryFaultKeepsTheConfigurationInUse) {
    unsigned char otherPublic[crypto_sign_PUBLICKEYBYTES], otherSecret[crypto_sign_SECRETKEYBYTES];
    crypto_sign_keypair(otherPublic, otherSecret);
    const std::string good = configuration(2), older = configuration(1);
    // Its version is above 1 and it is signed correctly below, so only the checker has a reason to
    // refuse it. The broken JSON is signed for the same reason.
    const std::string invalid =
        R"({"version": 3, "sequence": [{"interstitial": {"sequence": ["Nowhere"]}}]})";
    struct Case {
        const char* what;
        RemoteAdConfiguration::Setup setup;
        const char* error;
    };
    // All the files are written while this array is built, before the first fetch, so each case
    // needs a file name of its own.
    const Case cases[] = {
        {"signed by another key", serve("other.json", good, sign(good, otherSecret)),
         "signature does not match"},
        {"a signature of another file", serve("swapped.json", good, sign(older)), "signature does not match"},
        {"no signature", serve("nosig.json", good, "not hex"), "not 128 hex digits"},
        {"not newer than the one in use", serve("older.json", older, sign(older)), "version is not above 1"},
        {"refused by the checker", serve("invalid.json", invalid, sign(invalid)), "the checker finds"},
        {"not JSON", serve("broken.json", "{\"version\": 3,", sign("{\"version\": 3,")), "not valid JSON"},
        {"too slow", serve("slow/good.json", good, sign(good), 0.5), "fetching it failed"},
        {"missing", serve("absent.json", good, sign(good)), "fetching it failed"},
    };
    for (const auto& c : cases) {
        auto setup = c.setup;
        // The file is served as absent.json, but the address then asks for absent.json.gone, which
        // was never written.
        if (std::string(c.what) == "missing") setup.remote.url += ".gone";
        const auto answer = fetch(setup);
        EXPECT_FALSE(answer) << c.what;
        EXPECT_NE(answer.message().find(c.error), std::string::npos) << c.what << ": " << answer.message();
        // The cases share one cache folder, so a refused file that got cached would fail this case
        // and the ones after it.
        EXPECT_FALSE(fs::exists(RemoteAdConfiguration::CacheFile(dir / "cache"))) << c.what;
    }
}

TEST_F(RemoteConfiguration, AnUnreachableOrUntrustedServerIsAFailedFetch) {
    const std::string body = configuration(2);
    auto unreachable = serve("good.json", body, sign(body), 1);
    unreachable.remote.url = "https://127.0.0.1:1/good.json";
    EXPECT_NE(fetch(unreachable).message().find("fetching it failed"), std::string::npos);

    // Certificates are verified: without the test authority the server is not trusted.
    app.trusted_authority.clear();
    const auto untrusted = fetch(serve("good.json", body, sign(body)));
    EXPECT_FALSE(untrusted);
    EXPECT_NE(untrusted.message().find("fetching it failed"), std::string::npos) << untrusted.message();

    auto plain = serve("good.json", body, sign(body));
    // Host, port and file stay the same and only the scheme changes, so the refusal is about the
    // scheme.
    plain.remote.url = "http://127.0.0.1:" + std::to_string(port) + "/good.json";
    EXPECT_NE(fetch(plain).message().find("only https"), std::string::npos);
}

TEST_F(RemoteConfiguration, TheMediationAppliesTheAnswerAtASceneLoadWithOneLine) {
    auto bundled = nlohmann::json::parse(configuration(1));
    const std::string newer = configuration(2);
    struct Case {
        const char* name;
        std::string sig;
        std::string line;
        int64_t version;
    };
    // The second signature is genuine but covers the text plus one space, so it does not fit the
    // file as served.
    const Case cases[] = {
        {"apply.json", sign(newer), "Remote ad configuration version 2 applied", 2},
        {"refuse.json", sign(newer + " "),
         "Remote ad configuration not used (the signature does not match); using the bundled one, version 1",
         1},
    };
    for (const auto& c : cases) {
        // The fixture was set up once for the whole test; repeating both steps gives each case a
        // fresh world and log, so lines from the case before are not counted.
        TearDown();
        SetUp();
        const auto setup = serve(c.name, newer, c.sig);
        bundled["remote"] = {{"url", setup.remote.url}, {"publicKey", setup.remote.publicKey}};
        // Must be set before the mediation is created, as its fetch goes through the world's app
        // services and not the fixture's.
        world->engine().app().trusted_authority = (dir / "ca.pem").string();
        create_mediation(bundled.dump());
        std::vector<std::string> lines;
        // The fetch runs in the background and its answer is taken up at a scene load, so each
        // round waits 25 ms and loads again, for about 5 seconds of waiting at most.
        for (int i = 0; i < 200 && lines.empty(); ++i) {
            std::this_thread::sleep_for(std::chrono::milliseconds(25));
            ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
            lines = lines_with("Remote ad configuration");
        }
        // One more load after the line has appeared shows that the answer is not applied or logged
        // a second time; the comparison is with the whole list.
        ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
        EXPECT_EQ(lines_with("Remote ad configuration"), std::vector<std::string>{c.line})
            << c.name << ": " << ::testing::PrintToString(world->log().texts());
        ASSERT_TRUE(Quillon::SO::AdSequence::Instance());
        EXPECT_EQ(Quillon::SO::AdSequence::Instance()->version, c.version) << c.name;
    }
}

// Rests on the shipped configuration naming no remote address. It loads twice because an answer
// would only show at a scene load.
TEST_F(RemoteConfiguration, WithoutAUrlNothingIsFetchedOrLogged) {
    create_mediation(configuration(1));
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
    ASSERT_EQ(world->load_fixture("ads_empty_scene"), "");
    EXPECT_TRUE(lines_with("Remote ad configuration").empty());
    EXPECT_EQ(Quillon::SO::AdSequence::Instance()->version, 1);
}

}  // namespace
