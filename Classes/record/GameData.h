// The player's record: coins, experience and level, the car shown in the garage and the
// one selected in the showroom, each car's decorations and service counters, the sound
// switches and the flags through which scenes hand state to one another; plus the three
// timed allowances (free wheel spin, free lane run, rewarded video).
//
// A process-wide singleton backed by the key-value store. Every setter writes through at
// once, so nothing is lost when the process is killed; there is no save step. Scalar
// values are cached and loaded on the first getInstance(); per-car values are read from
// the store on every call, under a prefix followed by the decimal car number: appearance
// and attribute levels by getCarNum(), service counters and ownership by getNumberCar().
// Writes that belong together (coins with what they buy, a service's coins, experience and
// state, a pay-out) are made inside one transaction() scope and commit together.
//
// A write the store cannot save (a read-only folder, a full disk, a store that could only
// be opened in memory) is logged once at warning level; the record keeps the value.
// Main thread only.
#pragma once

#include <cstdint>
#include <string>

#include "engine/io/UserDefault.h"

class GameData {
public:
    /// The record, created and loaded from the store on the first call.
    static GameData* getInstance();
    /// Deletes the record; the next getInstance() loads it afresh from the store. Called at
    /// process exit; tests use it to simulate a restart.
    static void destroyInstance();
    /// How the record reads a store key: 'b' bool, 'i' int, 'l' 64-bit int (the
    /// allowance deadlines), or 0 for a key the record does not know. Per-car keys are
    /// their prefix followed by a car number. Tools (the runner's automation) use it.
    static char keyType(const std::string& key);
    /// The value the record reads for `key` while the store holds none (a bool as 0 or 1;
    /// a per-car key's default is that car's); false for a key the record does not know.
    static bool keyDefault(const std::string& key, int64_t& value);

    virtual ~GameData() = default;

    /// A booking: the record writes made while it lives commit together. Every setter still
    /// updates the record and writes through to the store at once (getters and the store
    /// read the new values), but the store commits them all in one transaction when the
    /// scope ends, through commit() or the destructor, so a scope that simply ends commits.
    /// A process killed inside the scope keeps none of its writes; after the end it keeps
    /// all of them. Scopes nest: an inner scope joins the outermost, and nothing is
    /// committed before the outermost ends. There is no rollback. Move-only.
    ///
    ///     {
    ///         auto booking = GameData::getInstance()->transaction();
    ///         GameData::getInstance()->setTotalMoney(GameData::getInstance()->getTotalMoney() - price);
    ///         GameData::getInstance()->setTire(7);
    ///     }  // both stored here, or neither
    class Transaction {
    public:
        Transaction(Transaction&&) noexcept = default;
        Transaction& operator=(Transaction&&) noexcept = default;
        Transaction(const Transaction&) = delete;
        Transaction& operator=(const Transaction&) = delete;
        /// Commits (when it is the outermost scope and not committed yet).
        ~Transaction();
        /// Ends the scope now; false when the store could not commit (a warning is logged
        /// once; the record keeps the values). Later calls do nothing and return true.
        bool commit();

    private:
        friend class GameData;
        explicit Transaction(engine::UserDefault::Transaction scope) : m_scope(std::move(scope)) {}
        engine::UserDefault::Transaction m_scope;
    };
    /// Opens a booking scope over the store's (see Transaction).
    [[nodiscard]] Transaction transaction();

    /// Called after each write of the record: logs a warning, once per loaded record, when
    /// the store did not save it or keeps values in memory only.
    static void noteStoreWrite();

    /// Loads every scalar value from the store with its default (done by getInstance()),
    /// finishes a repair that was paid for but not done (see setRepairPaid) and pays a wheel
    /// prize that was won but not collected (see setLuckyPrize).
    void initData();

    /// A repair is paid for at the tap, and the car's condition then rises step by step
    /// for four seconds. Meanwhile the store keeps the car's number under "repairPaid"
    /// (written in the tap's booking); setRepairPaid(0) removes the key with the condition's
    /// last step. A record loaded while the key is there (the process was killed in those
    /// seconds) sets that car's condition to 5, so a paid repair is never lost half done.
    void setRepairPaid(int car);
    /// A spin of the lucky wheel is used up when it starts (the free spin's clock restarts,
    /// or the video credit goes), and its prize is chosen then; the coins are added when the
    /// player collects the prize. In between the store keeps the prize under "luckyPrize",
    /// written in the spin's own booking; collectLuckyPrize() adds it to the coins and
    /// removes the key in one booking. A record loaded while the key is there (the process
    /// was killed during the spin or before the collection) pays it, so a used spin always
    /// has its prize.
    void setLuckyPrize(int coins);
    /// Adds the prize waiting under "luckyPrize" to the coins and removes the key, together;
    /// the coins added, 0 when no prize was waiting (it is paid once, however often asked).
    int collectLuckyPrize();

    // --- scalar values, cached
    virtual bool getLevelNumGX() const;
    virtual void setLevelNumGX(bool value);
    virtual bool getChoujiaShiPing() const;
    virtual void setChoujiaShiPing(bool value);
    virtual bool getGameShiPing() const;
    virtual void setGameShiPing(bool value);
    virtual int getButton() const;
    virtual void setButton(int value);
    virtual int getTwoJump() const;
    virtual void setTwoJump(int value);
    virtual int getSwitchExperience() const;
    virtual void setSwitchExperience(int value);
    virtual int getSwitchMoney() const;
    virtual void setSwitchMoney(int value);
    virtual int getFixedExperience() const;
    virtual void setFixedExperience(int value);
    virtual int getFixedMoney() const;
    virtual void setFixedMoney(int value);
    virtual int getLevelNum() const;
    virtual void setLevelNum(int value);
    virtual int getTotalMoney() const;
    virtual void setTotalMoney(int value);
    virtual int getBuyCarMoney() const;
    virtual void setBuyCarMoney(int value);
    virtual int getBuyMoney() const;
    virtual void setBuyMoney(int value);
    virtual int getBuyBarcode() const;
    virtual void setBuyBarcode(int value);
    virtual int getPresentMoney() const;
    virtual void setPresentMoney(int value);
    virtual int getTotalExperience() const;
    virtual void setTotalExperience(int value);
    virtual int getPresentExperience() const;
    virtual void setPresentExperience(int value);
    virtual int getNumberCar() const;
    virtual void setNumberCar(int value);
    virtual bool getButtonTouch() const;
    virtual void setButtonTouch(bool value);
    virtual bool getHeiBian() const;
    virtual void setHeiBian(bool value);
    virtual bool getLeftRight() const;
    virtual void setLeftRight(bool value);
    virtual int getHomePageNum() const;
    virtual void setHomePageNum(int value);
    virtual int getCarNum() const;
    virtual void setCarNum(int value);
    virtual bool getUpgrade() const;
    virtual void setUpgrade(bool value);
    virtual bool getFirstTheGame() const;
    virtual void setFirstTheGame(bool value);
    virtual bool getFirstTheGameOne() const;
    virtual void setFirstTheGameOne(bool value);
    virtual bool getCarMoveTo() const;
    virtual void setCarMoveTo(bool value);
    virtual bool getCarLeftRight() const;
    virtual void setCarLeftRight(bool value);
    virtual bool getEvdLuckyMoney() const;
    virtual void setEvdLuckyMoney(bool value);
    virtual bool getBackgroudMusic() const;
    virtual void setBackgroudMusic(bool value);
    virtual bool getBackgroudMusicEff() const;
    virtual void setBackgroudMusicEff(bool value);

    // --- per-car values, read from the store on every call
    // by getNumberCar(): service counters (0 = dirty / damaged / empty) and ownership
    virtual int getNumberRepairCar1() const;
    virtual void setNumberRepairCar1(int value);
    virtual int getNumberGasolineCar1() const;
    virtual void setNumberGasolineCar1(int value);
    virtual int getNumberClean1() const;
    virtual void setNumberClean1(int value);
    // by getCarNum(): paint
    virtual int getCarColorSc1() const;
    virtual void setCarColorSc1(int value);
    // by getNumberCar(): ownership
    virtual int getNumberBuy1() const;
    virtual void setNumberBuy1(int value);
    virtual int getNumberUnlock1() const;
    virtual void setNumberUnlock1(int value);
    // by getCarNum(): parts and attribute levels
    virtual int getTire() const;
    virtual void setTire(int value);
    virtual int getHuaWen() const;
    virtual void setHuaWen(int value);
    virtual int getZhuangShi() const;
    virtual void setZhuangShi(int value);
    virtual int getInformationOne() const;
    virtual void setInformationOne(int value);
    virtual int getInformationTwo() const;
    virtual void setInformationTwo(int value);
    virtual int getInformationThree() const;
    virtual void setInformationThree(int value);

    // --- timed allowances. Each is a deadline in seconds since 1970 (UTC), stored as a
    // 64-bit integer; an allowance is available when its deadline is 0 or strictly before
    // now. A missing key reads 0.
    /// Free wheel spin, every 24 hours ("login24Time").
    static bool canTurnTableFree();
    static void updateTurnTabelFreeTime();
    static int64_t getTurnTableFreeTime();
    /// Free play of the lane run, every 30 minutes ("login05Time").
    static bool canTurnTableGame();
    static void updateTurnTabelGameTime();
    static int64_t getTurnTableGameTime();
    /// Rewarded video, at most once an hour ("vedioPlayTime").
    static bool canPlayVedio();
    static void updatePlayVedioAdTime();

    /// The wall clock the allowances read, in seconds since 1970; nullptr restores the C
    /// library's time(). Tests set a fake clock.
    using Clock = int64_t (*)();
    static void setClock(Clock clock);
    /// The clock, held to the years 1970 to 9999 (kLatestTime), so that a deadline made
    /// from it and the countdown to any stored deadline stay within 64 bits.
    static int64_t now();
    static constexpr int64_t kLatestTime = 253402300799;  ///< 9999-12-31 23:59:59 UTC

protected:
    GameData() = default;

private:
    /// Key of a per-car value: prefix followed by the decimal car number.
    static std::string carKey(const char* prefix, int car);
    /// A per-car key (a prefix of the per-car table and a car number); for keyType.
    static bool isCarKey(const std::string& key);
    /// The default of a per-car key; false when `key` is none.
    static bool carKeyDefault(const std::string& key, int64_t& value);
    /// One of the allowance deadlines' keys; for keyType.
    static bool isAllowanceKey(const std::string& key);

    // scalar cache, in the order of the accessors
    bool m_levelNumGX = false;
    bool m_choujiaShiPing = false;
    bool m_gameShiPing = false;
    int m_button = 0;
    int m_twoJump = 0;
    int m_switchExperience = 0;
    int m_switchMoney = 0;
    int m_fixedExperience = 0;
    int m_fixedMoney = 0;
    int m_levelNum = 0;
    int m_totalMoney = 0;
    int m_buyCarMoney = 0;
    int m_buyMoney = 0;
    int m_buyBarcode = 0;
    int m_presentMoney = 0;
    int m_totalExperience = 0;
    int m_presentExperience = 0;
    int m_numberCar = 0;
    bool m_buttonTouch = false;
    bool m_heiBian = false;
    bool m_leftRight = false;
    int m_homePageNum = 0;
    int m_carNum = 0;
    bool m_upgrade = false;
    bool m_firstTheGame = false;
    bool m_firstTheGameOne = false;
    bool m_carMoveTo = false;
    bool m_carLeftRight = false;
    bool m_evdLuckyMoney = false;
    bool m_backgroudMusic = false;
    bool m_backgroudMusicEff = false;

    // last value set for the current car; the getters read the store
    int m_numberRepairCar1 = 0;
    int m_numberGasolineCar1 = 0;
    int m_numberClean1 = 0;
    int m_carColorSc1 = 0;
    int m_numberBuy1 = 0;
    int m_numberUnlock1 = 0;
    int m_tire = 0;
    int m_huaWen = 0;
    int m_zhuangShi = 0;
    int m_informationOne = 0;
    int m_informationTwo = 0;
    int m_informationThree = 0;
};
