/*
 * Runs the application delegate through launch, background, foreground and destruction, and checks
 * what each step leaves in process-wide state: the view, search paths, audio calls, log lines and
 * the saved store. Some tests build the delegate on the stack and call its methods directly;
 * others go through the garage_native functions, which create and destroy it themselves. Because
 * that state outlives a single test, the fixture replaces or clears it before each one and undoes
 * it afterwards. Audio is observed through a recording backend, so the order of calls can be
 * compared as a list of names.
 */
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>

#include "app/AppDelegate.h"
#include "app/DataDecode.h"
#include "app/LanguageFolder.h"
#include "support/TempStore.h"
#include "android/main.h"
#include "engine/audio/AudioEngine.h"
#include "engine/audio/RecordingAudioBackend.h"
#include "engine/base/Log.h"
#include "engine/core/Director.h"
#include "engine/core/GLView.h"
#include "engine/input/NotificationCenter.h"

namespace {

using namespace engine;

// A fresh director, a recording audio backend and a temporary resource root and store.
class AppDelegateTest : public TempStoreTest {
protected:
    // The base set-up runs first because m_dir is used below as the resource root. The backend's
    // raw pointer is taken before ownership moves to the engine, and its call list is cleared so
    // that installing it leaves nothing for a test to count. The old root is read before it is
    // overwritten, for TearDown to put back.
    void SetUp() override {
        TempStoreTest::SetUp();
        Director::destroyInstance();
        auto backend = std::make_unique<RecordingAudioBackend>();
        m_audio = backend.get();
        AudioEngine::getInstance()->setBackend(std::move(backend));
        m_audio->clear();
        m_previousRoot = FileUtils::getInstance().getResourceRoot();
        FileUtils::getInstance().setResourceRoot(m_dir);
        FileUtils::getInstance().resetDataCrypto();
        // The lambda captures this fixture, so TearDown must remove the observer before the
        // fixture is gone.
        NotificationCenter::getInstance()->addObserver(this, [this](Ref*) { ++m_resumeClips; }, "resumeClip");
        logging::clear();
    }
    // The native shutdown comes before the backend is dropped, since destroying a delegate still
    // makes an "end" audio call. m_audio must not be used once the backend has been replaced.
    void TearDown() override {
        NotificationCenter::getInstance()->removeAllObservers(this);
        garage_native_shutdown();
        Director::destroyInstance();
        AudioEngine::getInstance()->setBackend(nullptr);
        FileUtils::getInstance().resetDataCrypto();
        FileUtils::getInstance().setResourceRoot(m_previousRoot);
        AppDelegate::setLanguageOverride("");
        TempStoreTest::TearDown();
    }
    std::vector<std::string> audioOps() const {
        std::vector<std::string> ops;
        for (const auto& c : m_audio->calls()) ops.push_back(c.op);
        return ops;
    }
    // Keeps only the lines tagged AppDelegate among the 2000 most recent, so logging by other
    // parts does not disturb a comparison.
    static std::vector<std::string> delegateLog() {
        std::vector<std::string> lines;
        for (const auto& l : logging::recent(2000))
            if (l.tag == "AppDelegate") lines.push_back(l.message);
        return lines;
    }

    // Not owned: the engine holds the backend, and this pointer only reads back its calls.
    RecordingAudioBackend* m_audio = nullptr;
    std::string m_previousRoot;
    int m_resumeClips = 0;
};

TEST_F(AppDelegateTest, LaunchRegistersTheDecoderAddsTheLanguageAndFixesTheDesignSize) {
    const std::vector<unsigned char> picture = {0x89, 'P', 'N', 'G', 1, 2, 3};
    std::vector<unsigned char> scrambled = picture;
    // The stored form is the XORed content followed by the tag in the clear. The tag is appended
    // after the XOR, so it is not scrambled, and reading must give back exactly the 7 original
    // bytes without it.
    wex_DataXor(scrambled.data(), static_cast<uint32_t>(scrambled.size()), kDataEncryptoKey);
    scrambled.insert(scrambled.end(), kDataEncryptoTag, kDataEncryptoTag + kDataEncryptoTagSize);
    for (const char* name : {"/a.png", "/a.jpg"})
        std::ofstream(m_dir + name, std::ios::binary).write(reinterpret_cast<const char*>(scrambled.data()), scrambled.size());

    AppDelegate::setLanguageOverride("zh_CN.UTF-8");
    AppDelegate app;
    // With no view beforehand, the one found after launch must have been made by the launch.
    ASSERT_EQ(Director::getInstance()->getOpenGLView(), nullptr);
    EXPECT_TRUE(app.applicationDidFinishLaunching());

    EXPECT_EQ(FileUtils::getInstance().getDataFromFile("a.png"), picture);
    EXPECT_EQ(FileUtils::getInstance().getDataFromFile("a.jpg"), picture);
    const auto paths = FileUtils::getInstance().getSearchPaths();
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths.back(), FileUtils::getInstance().getResourceRoot() + "chinese/");

    GLView* view = Director::getInstance()->getOpenGLView();
    ASSERT_NE(view, nullptr);
    EXPECT_EQ(view->getViewName(), "My Game");
    // 768 x 432 is 0.6 of the 1280 x 720 design size on both axes, so the window has the same
    // shape as the design.
    EXPECT_EQ(view->getFrameSize().width, 768);
    EXPECT_EQ(view->getFrameSize().height, 432);
    EXPECT_EQ(view->getDesignResolutionSize().width, 1280);
    EXPECT_EQ(view->getDesignResolutionSize().height, 720);
    EXPECT_EQ(view->getResolutionPolicy(), ResolutionPolicy::SHOW_ALL);
    EXPECT_EQ(Director::getInstance()->getVisibleSize().width, 1280);
}

TEST_F(AppDelegateTest, LaunchKeepsAViewThePlatformAlreadyMade) {
    GLView* phone = GLView::createWithRect("phone", Rect(0, 0, 2400, 1080));
    Director::getInstance()->setOpenGLView(phone);
    AppDelegate::setLanguageOverride("zh_TW");
    AppDelegate app;
    EXPECT_TRUE(app.applicationDidFinishLaunching());
    EXPECT_EQ(Director::getInstance()->getOpenGLView(), phone);
    EXPECT_EQ(phone->getFrameSize().width, 2400);
    // The frame stays at the phone's 2400 x 1080, but the design size is still applied to the
    // existing view.
    EXPECT_EQ(phone->getDesignResolutionSize().width, 1280);
    // zh_TW selects the english folder, unlike zh_CN in the test above.
    EXPECT_EQ(FileUtils::getInstance().getSearchPaths().back(), FileUtils::getInstance().getResourceRoot() + "english/");
}

// A phone's view: counts the glue's reports of a new context.
class PhoneView : public GLView {
public:
    void contextRecreated() override { ++recreated; }
    int recreated = 0;
};

TEST_F(AppDelegateTest, TheGluesSurfaceReportsReachTheView) {
    garage_native_surface_created();  // the first surface comes before the delegate: nothing to do
    garage_native_surface_changed(2400, 1080);
    RefPtr<PhoneView> phone(new PhoneView());
    phone->release();
    phone->init("phone", Size(2400, 1080));
    phone->setDesignResolutionSize(1280, 720, ResolutionPolicy::SHOW_ALL);
    Director::getInstance()->setOpenGLView(phone.get());
    // From here a delegate exists, so the surface reports below are passed on to the view.
    garage_native_init(nullptr, nullptr);

    garage_native_surface_created();
    EXPECT_EQ(phone->recreated, 1);
    garage_native_surface_changed(1920, 1080);
    EXPECT_EQ(phone->getFrameSize(), Size(1920, 1080));
    // SHOW_ALL takes the smaller scale: 1920/1280 and 1080/720 are both 1.5, so the picture fills
    // the frame. At 2400 x 1080 the scales are 1.875 and 1.5, giving a picture 1920 wide with bars
    // at the sides.
    EXPECT_EQ(phone->getViewportRect().size, Size(1920, 1080));  // 16:9, no bars
    // A zero width is ignored, and the last good size stays.
    garage_native_surface_changed(0, 1080);
    EXPECT_EQ(phone->getFrameSize(), Size(1920, 1080));
}

TEST_F(AppDelegateTest, BackgroundAndForegroundFollowTheMusicSwitch) {
    AppDelegate app;
    for (bool music : {true, false}) {
        SCOPED_TRACE(music ? "music on" : "music off");
        GameData::getInstance()->setBackgroudMusic(music);
        // Cleared after the switch is set, so that only the two transitions below are counted.
        m_audio->clear();
        logging::clear();
        m_resumeClips = 0;

        app.applicationDidEnterBackground();
        EXPECT_FALSE(Director::getInstance()->isAnimating());
        EXPECT_EQ(audioOps(), std::vector<std::string>{"pauseBackgroundMusic"});  // paused either way
        EXPECT_EQ(m_resumeClips, 0);

        app.applicationWillEnterForeground();
        EXPECT_TRUE(Director::getInstance()->isAnimating());
        // The calls are not cleared between the transitions, so the pause from the background step
        // is still first in the list.
        std::vector<std::string> expected{"pauseBackgroundMusic"};
        if (music) expected.push_back("resumeBackgroundMusic");
        EXPECT_EQ(audioOps(), expected);
        EXPECT_EQ(m_resumeClips, 1);  // posted with the music off too
        const std::string flag = music ? "1" : "0";
        EXPECT_EQ(delegateLog(), (std::vector<std::string>{flag, flag}));
    }
}

// The database file copied alone, without its log, after the move to the background: a
// phone may be stopped at any time after it.
TEST_F(AppDelegateTest, AfterTheMoveToTheBackgroundTheDatabaseFileAloneHoldsTheRecord) {
    AppDelegate app;
    GameData* d = GameData::getInstance();
    d->setTotalMoney(777);
    d->setCarNum(3);
    d->setTire(9);
    d->setBackgroudMusic(false);
    const std::string database = store().getFilePath();
    // A non-empty write-ahead log shows there are writes that may not be in the main file yet.
    // Without this check the copy could pass even if the move to the background flushed nothing.
    ASSERT_GT(std::filesystem::file_size(database + "-wal"), 0u);

    app.applicationDidEnterBackground();

    // mkdtemp writes the final name over the X characters, so this has to be a writable array.
    char pattern[] = "/tmp/game_copy_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string copy = pattern;
    std::filesystem::copy_file(database, copy + "/UserDefault.sqlite");
    // Both singletons are destroyed before the path changes, so the next getInstance reads from
    // the copy instead of answering from values in memory.
    GameData::destroyInstance();
    engine::UserDefault::destroyInstance();
    FileUtils::getInstance().setWritablePath(copy);
    d = GameData::getInstance();
    EXPECT_EQ(d->getTotalMoney(), 777);
    EXPECT_EQ(d->getCarNum(), 3);
    EXPECT_EQ(d->getTire(), 9);
    EXPECT_FALSE(d->getBackgroudMusic());
    // The same order in reverse: the copy is closed before its directory is removed, and the path
    // is back on m_dir for TearDown.
    GameData::destroyInstance();
    engine::UserDefault::destroyInstance();
    FileUtils::getInstance().setWritablePath(m_dir);
    std::filesystem::remove_all(copy);
}

TEST_F(AppDelegateTest, TheDelegatesEndClosesTheStore) {
    {
        // The inner block ends the delegate's life before the checks that follow. The log is
        // asserted to exist first, so its absence afterwards is the destructor's doing.
        AppDelegate app;
        GameData::getInstance()->setLevelNum(6);
        ASSERT_TRUE(std::filesystem::exists(store().getFilePath() + "-wal"));
    }
    // closed: the log is copied in and removed
    EXPECT_FALSE(std::filesystem::exists(m_dir + "/UserDefault.sqlite-wal"));
    restart();
    EXPECT_EQ(GameData::getInstance()->getLevelNum(), 6);
}

TEST_F(AppDelegateTest, ContextAttributesAsTheRendererAsks) {
    // Each starting value differs from the one expected below, so a field the delegate failed to
    // set would show up.
    Application::setGLContextAttrs(GLContextAttrs{1, 1, 1, 1, 1, 1, 4});
    AppDelegate app;
    app.initGLContextAttrs();
    const GLContextAttrs a = Application::getGLContextAttrs();
    EXPECT_EQ(a.red, 8);
    EXPECT_EQ(a.green, 8);
    EXPECT_EQ(a.blue, 8);
    EXPECT_EQ(a.alpha, 8);
    EXPECT_EQ(a.depth, 24);
    EXPECT_EQ(a.stencil, 8);
    EXPECT_EQ(a.multisamplingCount, 0);
}

TEST_F(AppDelegateTest, CreatingTheDelegateSeedsLrand48WithTheTime) {
    // Retried if the second changes while the delegate is made.
    for (int attempt = 0; attempt < 3; ++attempt) {
        // A fixed seed first, so that a constructor which did not reseed would leave the sequence
        // of 12345 and not that of the current time.
        srand48(12345);
        const time_t before = std::time(nullptr);
        long first;
        {
            AppDelegate app;
            first = lrand48();
        }
        // If the clock went from, say, 100 to 101 meanwhile, the delegate may have seeded with
        // either, so the attempt is thrown away.
        if (std::time(nullptr) != before) continue;
        // The same seed gives the same sequence, so the first number drawn must match the one
        // drawn after the constructor.
        srand48(static_cast<long>(before));
        EXPECT_EQ(lrand48(), first);
        return;
    }
    FAIL() << "the clock kept changing second";
}

TEST_F(AppDelegateTest, NativeEntryLogsAndReplacesTheDelegate) {
    garage_native_init(nullptr, nullptr);
    Application* first = Application::getInstance();
    ASSERT_NE(first, nullptr);
    EXPECT_NE(dynamic_cast<AppDelegate*>(first), nullptr);
    EXPECT_TRUE(audioOps().empty());

    garage_native_init(nullptr, nullptr);
    // The pointer is not compared with the first, as a new object may be given the freed address.
    // The single "end" call is what shows the replacement.
    EXPECT_NE(Application::getInstance(), nullptr);
    EXPECT_EQ(audioOps(), std::vector<std::string>{"end"});  // the first one was destroyed

    size_t mainLines = 0;
    for (const auto& l : logging::recent(2000))
        if (l.tag == "main") ++mainLines;
    // One line from each of the two init calls.
    EXPECT_EQ(mainLines, 2u);

    garage_native_shutdown();
    EXPECT_EQ(Application::getInstance(), nullptr);
    EXPECT_EQ(audioOps(), (std::vector<std::string>{"end", "end"}));
}

}  // namespace
