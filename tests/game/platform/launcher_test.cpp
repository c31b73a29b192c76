// The game library loaded into a plain `java` process by the launcher, as the phone's glue
// loads it: JNI_OnLoad keeps that VM, the native entry starts the game headless, and the
// shell's reports come from the shell's own Java threads. Each run ends as soon as the game
// has posted its first banner notice (or after 30 s, which fails the test).
#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

#if defined(__has_feature)
#define GARAGE_HAS_FEATURE(x) __has_feature(x)
#else
#define GARAGE_HAS_FEATURE(x) 0
#endif
#if defined(__SANITIZE_ADDRESS__) || GARAGE_HAS_FEATURE(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#if defined(__SANITIZE_THREAD__) || GARAGE_HAS_FEATURE(thread_sanitizer)
constexpr bool kThreadSanitizer = true;
#else
constexpr bool kThreadSanitizer = false;
#endif

// A library built for a sanitizer needs the sanitizer's runtime in the process. The
// AddressSanitizer runtime is preloaded into `java`; the JVM does not run under
// ThreadSanitizer, so the launcher is only checked in the other builds.
#define SKIP_WITHOUT_A_RUNTIME_FOR_JAVA()                                                   \
    if (kThreadSanitizer) GTEST_SKIP() << "the JVM does not run under ThreadSanitizer";    \
    if (kAddressSanitizer && std::string(GARAGE_ASAN_RUNTIME).empty())                     \
    GTEST_SKIP() << "no shared AddressSanitizer runtime to preload into java"

struct LaunchResult {
    int exitCode = -1;
    std::string output;  // standard output and standard error, interleaved
    std::map<std::string, std::string> status;
};

// Runs `java` with `javaArgs`, then the launcher with `launcherArgs` and a new data folder,
// in an environment of PATH, HOME and `env` only; collects everything it prints.
LaunchResult launch(const std::vector<std::string>& javaArgs, const std::vector<std::string>& launcherArgs,
           const std::vector<std::string>& env) {
    std::string dataDir = (std::filesystem::temp_directory_path() / "garage-launcher-XXXXXX").string();
    std::vector<char> pattern(dataDir.begin(), dataDir.end());
    pattern.push_back('\0');
    LaunchResult run;
    if (!::mkdtemp(pattern.data())) return run;
    dataDir = pattern.data();

    std::vector<std::string> args = {GARAGE_JAVA, "-Xcheck:jni", "-Xshare:auto", "-Djava.library.path=" GARAGE_GAME_LIBRARY_DIR};
    args.insert(args.end(), javaArgs.begin(), javaArgs.end());
    args.push_back("cn.quorvan.toolkit.GameLauncher");
    args.insert(args.end(), launcherArgs.begin(), launcherArgs.end());
    args.push_back("--data-dir");
    args.push_back(dataDir);

    std::vector<std::string> environment = env;
    for (const char* name : {"PATH", "HOME"})
        if (const char* v = std::getenv(name)) environment.push_back(std::string(name) + "=" + v);
    if (kAddressSanitizer) {
        // The library expects the sanitizer runtime that an instrumented program would bring.
        environment.push_back("LD_PRELOAD=" GARAGE_ASAN_RUNTIME);
        environment.push_back("ASAN_OPTIONS=handle_segv=0:handle_sigbus=0:handle_sigfpe=0:allow_user_segv_handler=1:"
                              "detect_leaks=0");
    }

    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return run;
    pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 1);
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        ::close(pipeFds[1]);
        std::vector<char*> argv, envp;
        for (auto& a : args) argv.push_back(a.data());
        for (auto& e : environment) envp.push_back(e.data());
        argv.push_back(nullptr);
        envp.push_back(nullptr);
        ::execve(argv[0], argv.data(), envp.data());
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;) run.output.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int wstatus = 0;
    if (pid > 0 && ::waitpid(pid, &wstatus, 0) == pid && WIFEXITED(wstatus)) run.exitCode = WEXITSTATUS(wstatus);

    std::istringstream lines(run.output);
    for (std::string line; std::getline(lines, line);) {
        const std::string prefix = "launcher: status ";
        if (line.compare(0, prefix.size(), prefix) != 0) continue;
        std::istringstream words(line.substr(prefix.size()));
        for (std::string w; words >> w;) {
            size_t eq = w.find('=');
            if (eq != std::string::npos) run.status[w.substr(0, eq)] = w.substr(eq + 1);
        }
    }
    std::error_code ignored;
    std::filesystem::remove_all(dataDir, ignored);
    return run;
}

bool printed(const LaunchResult& run, const std::string& line) {
    std::istringstream lines(run.output);
    for (std::string l; std::getline(lines, l);)
        if (l == line) return true;
    return false;
}

const std::string kDesktopShell = std::string(GARAGE_LAUNCHER_JAR) + ":" + GARAGE_SHELL_JAR;
const std::vector<std::string> kUntilBanner = {"--resources", GARAGE_RESOURCES, "--seconds", "30", "--until-banner"};

// The desktop shell shows a banner about 1 s after startLoadAds, from a thread of its own.
// The language comes from the JVM's default locale; the environment says otherwise.
TEST(Launcher, StartsTheAdsAndHearsTheBannerInTheJvmsLanguage) {
    SKIP_WITHOUT_A_RUNTIME_FOR_JAVA();
    struct Case {
        const char* language;
        const char* country;
        const char* environment;
        const char* folder;
    } cases[] = {
        {"zh", "CN", "LANG=en_US.UTF-8", "chinese"},
        {"zh", "TW", "LANG=zh_CN.UTF-8", "english"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.language) + "_" + c.country);
        LaunchResult run = launch({std::string("-Duser.language=") + c.language, std::string("-Duser.country=") + c.country,
                          "-Dgarage.shell.verbose=true", "-cp", kDesktopShell},
                         kUntilBanner, {c.environment});
        ASSERT_EQ(run.exitCode, 0) << run.output;
        EXPECT_TRUE(printed(run, std::string("launcher: locale ") + c.language + "-" + c.country)) << run.output;
        // startLoadBannerAd, then the rewarded videos' startLoadAds.
        EXPECT_TRUE(printed(run, "[shell] FunctionLibrary.startLoadAds()")) << run.output;
        EXPECT_TRUE(printed(run, "[shell] RewardedAdsLibrary.startLoadAds()")) << run.output;
        EXPECT_TRUE(printed(run, "[shell] banner shown")) << run.output;
        EXPECT_EQ(run.status["banner"], "shown") << run.output;
        EXPECT_EQ(run.status["notices"], "1") << run.output;
        // The launch went past its first two scenes.
        EXPECT_NE(run.status["scene"], "none") << run.output;
        EXPECT_NE(run.status["scene"], "Loading") << run.output;
        EXPECT_EQ(run.status["language"], c.folder) << run.output;
    }
}

// A shell whose service class reports a banner from its static initialiser: the natives
// are bound before it runs, so the report reaches the game.
TEST(Launcher, ShellStaticInitialiserFindsTheNativesBound) {
    SKIP_WITHOUT_A_RUNTIME_FOR_JAVA();
    LaunchResult run = launch({"-cp", std::string(GARAGE_LAUNCHER_JAR) + ":" + GARAGE_EAGER_SHELL_JAR}, kUntilBanner, {"LANG=C"});
    ASSERT_EQ(run.exitCode, 0) << run.output;
    EXPECT_TRUE(printed(run, "eager shell: banner at class initialisation reported")) << run.output;
    EXPECT_TRUE(printed(run, "eager shell: startLoadAds")) << run.output;
    EXPECT_TRUE(printed(run, "eager shell: RewardedAdsLibrary.startLoadAds")) << run.output;
    EXPECT_EQ(run.status["banner"], "shown") << run.output;
    EXPECT_EQ(run.status["notices"], "1") << run.output;
}

TEST(Launcher, RefusesBadArgumentsAndAMissingResourceFolder) {
    SKIP_WITHOUT_A_RUNTIME_FOR_JAVA();
    struct Case {
        std::vector<std::string> args;
        int exitCode;
        const char* line;
    } cases[] = {
        {{"--resources", "/nonexistent/resources"}, 1, "launcher: the game did not start"},
        {{"--seconds", "soon", "--resources", GARAGE_RESOURCES}, 2, "launcher: --seconds needs a number of seconds"},
        {{"--frames", "3"}, 2, "launcher: unknown argument --frames"},
        {{}, 2, "launcher: --resources is required"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        LaunchResult run = launch({"-cp", kDesktopShell}, c.args, {});
        EXPECT_EQ(run.exitCode, c.exitCode) << run.output;
        EXPECT_TRUE(printed(run, c.line)) << run.output;
        EXPECT_TRUE(run.status.empty()) << run.output;
    }
}

}  // namespace
