// The save model exactly as the game's records declare it: same classes, fields, types and order.
using System;
using System.Collections.Generic;

public enum UnlockType { None = 0, Gold = 1, Gem = 2, Ads = 3, All = 9999 }

[Serializable]
public class SaveData
{
    public string name;
    public string id;
    public string idThumb;
    public int index;
    public string description;
    public UnlockType unlockType = UnlockType.Gem;
    public int unlockPrice = 1;
    public bool isUnlocked;
    public bool isSelected;
    public int count;
    public int countHit;
    public int unlockPay;
}

[Serializable]
public class UserBase
{
    public string id;
    public string email;
    public string name;
}

[Serializable]
public class UserAnalysic : UserBase
{
    public int versionInstall;
    public int versionCurrent;
    public int session;
    public long totalPlay;
    public int totalWin;
    public int winStreak;
    public int loseStreak;
    public long totalTimePlay;
    public long totalAdInterstitial;
    public long totalAdRewarded;
    public string abTesting;
    public string source;
    public int totalSpinTime;
    public int remainSpinTime;
    public DateTime timeOnQuitSpinner = DateTime.MinValue;
    public string isGiftOpenedString = "";
    public bool[] isGiftOpened = new bool[3];
    public int currentTempSkinIndex = -1;
    public int currentTempBooster = -1;
    public int currentTempBrick = -1;
}

[Serializable]
public class UserData : UserAnalysic
{
    public int level;
    public int selectedLevel = -1;
    public bool isShopTutShowed;
    public bool[] isStoryUnlocked = new bool[5];
    public bool[] isPremiumOfferShowed = new bool[5];
    public int[] premiumLevels = new int[5];
    public int currentStory = -1;
    public int selectedStory = -1;
    public int selectedPremiumLevel = -1;
    public bool isInPremiumProgress;
    public string lastTimeUpdate = new DateTime(1999, 1, 1).ToString();
    public bool didShownGDPRConsent;
    public int dopLevel;
    public int selectedDopLevel = -1;
    public bool isDOPOfferShowed;
    public int currentStepToNextOffer;
    public bool isDopDragTutShowed;
    public string fistTimeOpen = DateTime.Now.ToString();
    private bool _isRemovedAds;
    private bool _isVip;
    private float _scaleCoin = 1f;
    private long _limitedDateTime;
    public double limitedPassTimeCountDown;
    public int coin;
    public int totalCoinEarn;
    public int totalCoinSpend;
    public int diamond;
    public int totalDiamondEarn;
    public int totalDiamondSpend;
    public int star;
    public int totalStarEarn;
    public int totalStarSpend;
    public int totalPurchased;

    public bool isRemovedAds { get { return _isRemovedAds; } set { _isRemovedAds = value; } }
    public bool isVIP { get { return _isVip; } set { _isVip = value; } }
    public float scaleCoin { get { return _scaleCoin; } set { _scaleCoin = value; } }
    public long limitedDateTime { get { return _limitedDateTime; } set { _limitedDateTime = value; } }
}

[Serializable]
public class GameData
{
    public UserData user = new UserData();
    public List<SaveData> walls = new List<SaveData>();
    public List<SaveData> windows = new List<SaveData>();
    public List<SaveData> floors = new List<SaveData>();
    public List<SaveData> ceillings = new List<SaveData>();
    public List<SaveData> carpets = new List<SaveData>();
    public List<SaveData> chairs = new List<SaveData>();
    public List<SaveData> tables = new List<SaveData>();
    public List<SaveData> lamps = new List<SaveData>();
}
