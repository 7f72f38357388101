/*
 * Replaces the window side and the scan-module side of a data source with recording doubles, so
 * that tests can drive it without windows or a device. While a FakeRootFactory lives, the roots
 * made through its hook are FakeRoots that write to one shared RootLog; a FakeModule hands out a
 * FakeScan, which keeps its own list of calls. A test sets answers and hooks first, acts, turns
 * the main loop with pumpUntil until the effect shows, and then reads the records. Each record has
 * its own mutex, so calls may arrive on a different thread from the one that reads them.
 */
#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "datasource/UIController.h"
#include "datasource/UIRoot.h"
#include "foundation/RunLoop.h"
#include "scanmodule/Module.h"
#include "scanmodule/SMController.h"

namespace dstest {

// What the roots were asked, in order ("name" or "name:args"), shared by every root a test
// makes so it survives their release.
struct RootLog {
  // Guards both calls and dictionaries. The methods take it themselves and it is not recursive, so
  // none of them may be called with it held.
  std::mutex mutex;
  std::vector<std::string> calls;
  void add(std::string call) {
    std::lock_guard g(mutex);
    calls.push_back(std::move(call));
  }
  // Empties the list of calls only: kept() can still return a dictionary from before the clear.
  void clear() {
    std::lock_guard g(mutex);
    calls.clear();
  }
  // The copy is made under the lock, so the caller can walk it while other threads go on adding.
  std::vector<std::string> snapshot() {
    std::lock_guard g(mutex);
    return calls;
  }
  // Compares the whole entry, arguments included: "setPercentage:50" is found, "setPercentage"
  // alone is not.
  bool contains(const std::string& call) {
    std::lock_guard g(mutex);
    for (const auto& c : calls)
      if (c == call) return true;
    return false;
  }
  int count(const std::string& call) {
    std::lock_guard g(mutex);
    int n = 0;
    for (const auto& c : calls)
      if (c == call) ++n;
    return n;
  }
  // The dictionary of the last call of that name that carried one.
  std::map<std::string, fnd::Dictionary> dictionaries;
  // A null d replaces the earlier entry with an empty dictionary. kept() then answers as it does
  // for a call never made; only the list of calls tells the two apart.
  void keep(const std::string& call, const fnd::Dictionary* d) {
    std::lock_guard g(mutex);
    dictionaries[call] = d ? *d : fnd::Dictionary{};
  }
  fnd::Dictionary kept(const std::string& call) {
    std::lock_guard g(mutex);
    // Looks up with find, since operator[] would add an entry for every name asked about.
    auto it = dictionaries.find(call);
    return it == dictionaries.end() ? fnd::Dictionary{} : it->second;
  }
};

// A root without windows. Message boxes answer through `answer` (default 1); a test can run a
// modal loop inside it.
class FakeRoot : public Dravon_UIRoot {
 public:
  FakeRoot(std::shared_ptr<RootLog> log, std::uint32_t flags) : log_(std::move(log)), flags_(flags) {}
  // Leaves the flags in the log, as in "released:3", so a test can see which root went. Holding
  // the log by shared pointer keeps it alive for this last entry.
  ~FakeRoot() override { log_->add("released:" + std::to_string(flags_)); }

  // Runs after the message is logged and the log's mutex is free again, so it may read the log or
  // turn the run loop. It sees only the message number.
  std::function<std::int32_t(std::int32_t number)> answer = [](std::int32_t) { return 1; };
  // The latest object handed to one of the mouse-down handlers, whichever it was; sharing
  // ownership keeps it readable after the giver drops it.
  std::shared_ptr<Quirel_progressCancelStatus> lastCancelObject;
  // Cancel pressed in the progress window: every cancel object it is handed reads 1.
  std::atomic<bool> cancelPressed{false};
  // The user closes the scan-result window as soon as it waits for them.
  bool closeResultWindowAtOnce = false;
  std::vector<std::uint8_t> previewBytes;

  // Observers filter by this address, so posts meant to come from this root must use the same
  // pointer, as startEventScanResultWindow does.
  const void* notificationSender() const override { return this; }
  void setTWAINRequest(const fnd::Dictionary* d) override {
    // The dictionary is stored before the call is listed, here and in the other methods that keep
    // one. A test that waits for the list entry therefore finds the dictionary already there.
    log_->keep("setTWAINRequest", d);
    log_->add("setTWAINRequest");
  }
  void createMainWindow() override { log_->add("createMainWindow"); }
  void showMainWindow() override { log_->add("showMainWindow"); }
  void closeMainWindow() override { log_->add("closeMainWindow"); }
  void terminateMainWindow() override { log_->add("terminateMainWindow"); }
  void activateMainWindow() override { log_->add("activateMainWindow"); }
  void setInitSetting(const fnd::Dictionary* d) override {
    log_->keep("setInitSetting", d);
    log_->add("setInitSetting");
  }
  void setTWAINObject(void*) override { log_->add("setTWAINObject"); }
  void setPreviewData(std::int32_t n, const std::uint8_t* data) override {
    // Replaces the bytes of an earlier call, and does so before the log entry appears. The log's
    // mutex does not cover previewBytes, so read it once the entry is seen. data must hold at
    // least n bytes.
    previewBytes.assign(data, data + n);
    log_->add("setPreviewData:" + std::to_string(n));
  }
  void setPreviewMakeSize(std::int32_t w, std::int32_t h) override {
    log_->add("setPreviewMakeSize:" + std::to_string(w) + "," + std::to_string(h));
  }
  void drawPreviewArea() override { log_->add("drawPreviewArea"); }
  void setEnableMainWindowControl() override { log_->add("setEnableMainWindowControl"); }
  void setDisableMainWindowControl() override { log_->add("setDisableMainWindowControl"); }
  void endPreview(const fnd::Dictionary* d) override {
    log_->keep("endPreview", d);
    log_->add("endPreview");
  }
  void endScan() override { log_->add("endScan"); }
  void createProgressWindow() override { log_->add("createProgressWindow"); }
  void showProgressWindow() override { log_->add("showProgressWindow"); }
  void closeProgressWindow() override { log_->add("closeProgressWindow"); }
  void activateProgressWindow() override { log_->add("activateProgressWindow"); }
  void setInformationData(const fnd::Dictionary* d) override {
    log_->keep("setInformationData", d);
    log_->add("setInformationData");
  }
  void setPercentage(std::int16_t p) override { log_->add("setPercentage:" + std::to_string(p)); }
  void setScanningInfo(std::int16_t a, std::int16_t b, std::int16_t c) override {
    log_->add("setScanningInfo:" + std::to_string(a) + "," + std::to_string(b) + "," + std::to_string(c));
  }
  void setEstimatedRemainingTime(std::int32_t s) override { log_->add("setEstimatedRemainingTime:" + std::to_string(s)); }
  void setMessageFieldInfo(std::int32_t n, const std::optional<std::string>& f,
                           const std::vector<std::int32_t>& numbers) override {
    std::string s = "setMessageFieldInfo:" + std::to_string(n) + "," + f.value_or("<none>");
    for (auto v : numbers) s += "," + std::to_string(v);
    log_->add(s);
  }
  void displayCalibrationProcWindow(std::int32_t m) override {
    log_->add("displayCalibrationProcWindow:" + std::to_string(m));
  }
  void closeCalibrationProcWindow() override { log_->add("closeCalibrationProcWindow"); }
  void displayScannerConnectWindow() override { log_->add("displayScannerConnectWindow"); }
  void closeScannerConnectWindow() override { log_->add("closeScannerConnectWindow"); }
  void displayScannerTestStatus(const fnd::Dictionary* d) override {
    log_->keep("displayScannerTestStatus", d);
    log_->add("displayScannerTestStatus");
  }
  void endScannerTest(const fnd::Dictionary* d) override {
    log_->keep("endScannerTest", d);
    log_->add("endScannerTest");
  }
  std::int32_t showMessage(std::int32_t n, std::int32_t a, std::int32_t b, std::int32_t c) override {
    log_->add("showMessage:" + std::to_string(n) + "," + std::to_string(a) + "," + std::to_string(b) + "," +
              std::to_string(c));
    return answer(n);
  }
  // Logs under the same "showMessage:" prefix as the fixed form, but with as many fields as there
  // are arguments: message 5 without arguments is "showMessage:5", where showMessage would log
  // "showMessage:5,0,0,0" for three zeros.
  std::int32_t showMessageWithArguments(std::int32_t n, const fnd::Array& args) override {
    std::string text = "showMessage:" + std::to_string(n);
    for (const fnd::Value& v : args) text += "," + v.toString();
    log_->add(text);
    return answer(n);
  }
  std::int32_t showNetworkErrorMessage(std::int32_t n, std::int32_t a, std::int32_t b, std::int32_t c,
                                       std::int32_t launch) override {
    log_->add("showNetworkErrorMessage:" + std::to_string(n) + "," + std::to_string(a) + "," + std::to_string(b) +
              "," + std::to_string(c) + "," + std::to_string(launch));
    return answer(n);
  }
  // This dialog and the next two answer 7, 8 and 9, which differ from each other and from the
  // default message answer 1, so a value passed on shows which one it came from.
  std::int32_t showAutoScanStartDialog() override {
    log_->add("showAutoScanStartDialog");
    return 7;
  }
  std::int32_t showMultiPagePDFPushScanStartDialog() override {
    log_->add("showMultiPagePDFPushScanStartDialog");
    return 8;
  }
  std::int32_t showSavePathModalWindow() override {
    log_->add("showSavePathModalWindow");
    return 9;
  }
  void showCloseSelectWindow() override { log_->add("showCloseSelectWindow"); }
  void closeCloseSelectWindow() override { log_->add("closeCloseSelectWindow"); }
  void showScanResultWindow() override { log_->add("showScanResultWindow"); }
  void addScanResultImage(const fnd::Dictionary* d) override {
    log_->keep("addScanResultImage", d);
    log_->add("addScanResultImage");
  }
  void closeScanResultWindow() override { log_->add("closeScanResultWindow"); }
  void startEventScanResultWindow() override {
    log_->add("startEventScanResultWindow");
    // Posted from inside the call, after the log entry, so closeResultWindowAtOnce must be set
    // before the window starts waiting.
    if (closeResultWindowAtOnce) fnd::NotificationCenter::defaultCenter().post("clickCloseButtonPost", this);
  }
  void enableMultiScanWindow() override { log_->add("enableMultiScanWindow"); }
  void scanRetryStart() override { log_->add("scanRetryStart"); }
  void manualCalibrationError(const fnd::Dictionary* d) override {
    log_->keep("manualCalibrationError", d);
    log_->add("manualCalibrationError");
  }
  // The two end dialogs answer a fixed 0 and do not go through `answer`; the number they were
  // given is in the log.
  std::int32_t showMultiPagePDFPullScanEndDialog(std::int32_t n) override {
    log_->add("showMultiPagePDFPullScanEndDialog:" + std::to_string(n));
    return 0;
  }
  void closeMultiPagePDFPullScanEndDialog() override { log_->add("closeMultiPagePDFPullScanEndDialog"); }
  std::int32_t showMultiPagePDFPushScanEndDialog(std::int32_t n) override {
    log_->add("showMultiPagePDFPushScanEndDialog:" + std::to_string(n));
    return 0;
  }
  void closeMultiPagePDFPushScanEndDialog() override { log_->add("closeMultiPagePDFPushScanEndDialog"); }
  void showSavePathWindow() override { log_->add("showSavePathWindow"); }
  void closeSavePathWindow() override { log_->add("closeSavePathWindow"); }
  void attachMousedownEvent(const std::shared_ptr<Quirel_progressCancelStatus>& s) override {
    lastCancelObject = s;
    // The flag is looked at when the object is handed over, and in this handler alone. Setting
    // cancelPressed later does not change an object already attached; use lastCancelObject for
    // that.
    if (cancelPressed.load()) s->setCancelNum(1);
    log_->add("attachMousedownEvent");
  }
  void scanResultMousedownEvent2(const std::shared_ptr<Quirel_progressCancelStatus>& s) override {
    lastCancelObject = s;
    log_->add("scanResultMousedownEvent2");
  }
  void closeSelectMousedownEvent2(const std::shared_ptr<Quirel_progressCancelStatus>& s) override {
    lastCancelObject = s;
    log_->add("closeSelectMousedownEvent2");
  }
  void multiPagePDFPullScanEndDialogMousedownEvent(const std::shared_ptr<Quirel_progressCancelStatus>& s) override {
    lastCancelObject = s;
    log_->add("multiPagePDFPullScanEndDialogMousedownEvent");
  }
  void multiPagePDFPushScanEndDialogMousedownEvent(const std::shared_ptr<Quirel_progressCancelStatus>& s) override {
    lastCancelObject = s;
    log_->add("multiPagePDFPushScanEndDialogMousedownEvent");
  }

 private:
  std::shared_ptr<RootLog> log_;
  std::uint32_t flags_;
};

// Installs a factory of FakeRoots for the length of a test and restores the previous one.
class FakeRootFactory {
 public:
  FakeRootFactory() {
    // The hook captures this object's address, so the factory must stay where it is while
    // installed. Nested factories must end in reverse order, or a destructor would put back a hook
    // whose owner is gone.
    previous_ = Dravon_UIController::setRootFactory([this](std::uint32_t flags) -> std::unique_ptr<Dravon_UIRoot> {
      // A refused request leaves no trace in `made`, which therefore lists only the roots really
      // handed out.
      if (refuse) return nullptr;
      made.push_back(flags);
      auto root = std::make_unique<FakeRoot>(log, flags);
      // Copied into the root as it is made: setting the factory's `answer` later affects only
      // later roots, and an empty one leaves the root's default of 1.
      if (answer) root->answer = answer;
      return root;
    });
  }
  ~FakeRootFactory() { Dravon_UIController::setRootFactory(std::move(previous_)); }

  // Shared with the roots, so one that outlives the factory can still log its release.
  std::shared_ptr<RootLog> log = std::make_shared<RootLog>();
  std::vector<std::uint32_t> made;
  std::function<std::int32_t(std::int32_t)> answer;
  bool refuse = false;

 private:
  Dravon_UIController::RootFactory previous_;
};

// Turns the main run loop in the default mode until `done` holds, at most `rounds` rounds of
// 5 ms each. A round lasts its 5 ms even when a pass returns at once (a busy loop would use up
// the rounds before a slow build's module thread has answered); the caller checks `done`.
// The answer is that of the check that ended the wait: a condition that held may stop holding
// a moment later (a worker queues its next request), and asking again would report a wait that
// succeeded as one that timed out.
inline bool pumpUntil(const std::function<bool()>& done, int rounds = 20000) {
  // The condition is checked before the limit, so it gets one last look after the final round, and
  // with `rounds` 0 it is checked once without turning the loop. The default allows 20000 rounds
  // of 5 ms, about 100 seconds.
  for (int i = 0;; ++i) {
    if (done()) return true;
    if (i >= rounds) return false;
    fnd::RunLoop::main().runFor(fnd::RunLoopMode::Default, 0.005);
  }
}

// A scan-module controller that answers the paper question, counts cancels and records every
// call with its argument (the notification's dictionary, or the dictionary).
class FakeScan : public Velmor_SMController {
 public:
  struct Call {
    std::string name;
    fnd::Dictionary argument;
    const fnd::Notification* note = nullptr;  // the notification passed, valid during the call only
  };

  // Called on the thread that asks, after paperChecks has gone up, so it can vary its answer by
  // the count: the first question sees 1.
  std::function<int()> paperStatus = [] { return 0; };
  std::atomic<int> paperChecks{0};
  std::atomic<int> cancels{0};
  std::atomic<int> initAnswer{0};
  std::atomic<int> continueAnswer{0};  // smContinousScan2
  fnd::Dictionary capabilities{{"OpticalResolution", 4800}};
  // Makes smGetDeviceInformation answer null; the call is recorded all the same.
  bool noCapabilities = false;
  // Called inside each recorded call (to answer into the posted objects).
  std::function<void(const Call&)> onCall;

  std::vector<Call> calls() {
    std::lock_guard g(mutex_);
    return calls_;
  }
  // The names carry their numbers where a method takes plain ones, as in "smSetTransferMode:2".
  // smReadScan, smContinousScan2 and smCheckADFPaperStatus leave no entry here.
  std::vector<std::string> names() {
    std::lock_guard g(mutex_);
    std::vector<std::string> out;
    for (const auto& c : calls_) out.push_back(c.name);
    return out;
  }
  // Leaves the counters alone: cancels and paperChecks run on for the life of the controller.
  void clear() {
    std::lock_guard g(mutex_);
    calls_.clear();
  }

  void initScanM() override { add("initScanM"); }
  int smInitSetting(const fnd::Dictionary& d) override {
    // Recording comes first, so an onCall hook can still set initAnswer for this very call.
    add("smInitSetting", d);
    return initAnswer.load();
  }
  void smSetMaxPercentage(int p, int l) override { add("smSetMaxPercentage:" + std::to_string(p) + "," + std::to_string(l)); }
  void smSetTransferMode(int m) override { add("smSetTransferMode:" + std::to_string(m)); }
  fnd::SharedDictionary smGetDeviceInformation() override {
    add("smGetDeviceInformation");
    return noCapabilities ? nullptr : fnd::makeShared(capabilities);
  }
  void smStartScan() override { add("smStartScan"); }
  const std::uint8_t* smReadScan() override { return nullptr; }
  void smEndScan() override { add("smEndScan"); }
  int smContinousScan2(int) override { return continueAnswer.load(); }
  // Like the module, a cancel ends the document (status 1), on the caller's thread here.
  void smCancelScan() override {
    // The count and the record are in place before the end of the document is posted, so an
    // observer of that notification already finds the cancel in both.
    ++cancels;
    add("smCancelScan");
    fnd::NotificationCenter::defaultCenter().post("SM_DOCUMENT_END", this, fnd::makeShared(fnd::Dictionary{{"STATUS", 1}}));
  }
  int smCheckADFPaperStatus(int) override {
    ++paperChecks;
    return paperStatus();
  }
  void releaseScanM() override { add("releaseScanM"); }
  void smPreviewScan(const fnd::Notification& n) override { add("smPreviewScan", n); }
  void smCropCorrect(const fnd::Dictionary& d) override { add("smCropCorrect", d); }
  void smAutoCrop(const fnd::Dictionary& d) override { add("smAutoCrop", d); }
  void smStartScanEvent(const fnd::Dictionary& d) override { add("smStartScanEvent", d); }
  void smZoomScan(const fnd::Notification& n) override { add("smZoomScan", n); }
  void smScanModuleBackup(const fnd::Notification& n) override { add("smScanModuleBackup", n); }
  void smScanModuleResume(const fnd::Notification& n) override { add("smScanModuleResume", n); }
  void smClearPreview(const fnd::Notification& n) override { add("smClearPreview", n); }
  void smSetUserGamma(const fnd::Dictionary& d) override { add("smSetUserGamma", d); }
  void smCalibration(const fnd::Notification& n) override { add("smCalibration", n); }
  void smScannterTest(const fnd::Notification& n) override { add("smScannterTest", n); }
  void smSetLampOff(const fnd::Dictionary& d) override { add("smSetLampOff", d); }
  void smChangeInputSource(const fnd::Notification& n) override { add("smChangeInputSource", n); }
  void smExecuteHSL(const fnd::Notification& n) override { add("smExecuteHSL", n); }
  void smResizeBitmap(const fnd::Notification& n) override { add("smResizeBitmap", n); }
  void smSetSilentSetting(const fnd::Notification& n) override { add("smSetSilentSetting", n); }
  void smGetSilentSetting(const fnd::Notification& n) override { add("smGetSilentSetting", n); }
  void smSetAutoPowerOffSetting(const fnd::Notification& n) override { add("smSetAutoPowerOffSetting", n); }
  void smGetAutoPowerOffSetting(const fnd::Notification& n) override { add("smGetAutoPowerOffSetting", n); }
  void smSetAutoPowerOnSetting(const fnd::Notification& n) override { add("smSetAutoPowerOnSetting", n); }
  void smGetAutoPowerOnSetting(const fnd::Notification& n) override { add("smGetAutoPowerOnSetting", n); }

 private:
  // Calls without an argument also come through here and are stored with an empty dictionary.
  void add(std::string name, const fnd::Dictionary& d = {}) { record(Call{std::move(name), d, nullptr}); }
  void add(std::string name, const fnd::Notification& n) {
    // A notification without a dictionary is stored with an empty one. The pointer goes along for
    // the hook, which may need the notification itself.
    record(Call{std::move(name), n.info() ? *n.info() : fnd::Dictionary{}, &n});
  }
  void record(Call call) {
    // The hook runs before the mutex is taken, so it may call names() or calls() without locking
    // itself out; the current call is not in the list yet. Calls from several threads can be
    // inside the hook at once.
    if (onCall) onCall(call);
    // The notification belongs to the caller and may be gone once the call returns, so the stored
    // copy must not keep its address.
    call.note = nullptr;
    std::lock_guard g(mutex_);
    calls_.push_back(std::move(call));
  }
  std::mutex mutex_;
  std::vector<Call> calls_;
};

// Device information with names a test chooses.
class FakeDeviceInfo : public Velmor_DeviceInfo {
 public:
  std::string name = "Test Scanner";
  int modelYear = 2014;
  int adf = 0;
  void setScanProtocol(int) override {}
  void setDeviceDictionary(const fnd::Dictionary&) override {}
  std::string getDSPrefPath() override { return "/tmp/prefs/"; }
  std::string getDSNameString() override { return name; }
  std::string getDevNameForWebMStr() override { return "WEBNAME"; }
  int getDSLangNum() override { return 4; }
  int getDeviceFunction() override { return 1; }
  int getADFFunction() override { return adf; }
  int getNetworkFunction() override { return 0; }
  int getModelYear() override { return modelYear; }
  int getCancelInterval() override { return 9; }
  // Leaves a mark in the caller's dictionary, so a test can tell that the start settings passed
  // through the device information.
  void createScanMStartDic(fnd::Dictionary& settings) override { settings.set("FromDeviceInfo", 1); }
  // Puts both arguments into the caller's dictionary, where a test can check what was passed;
  // other keys stay as they are.
  void createUIMStartDic(fnd::Dictionary& settings, const std::string& app, int uiLess) override {
    settings.set("APPOVERRIDE", app);
    settings.set("UILessMode", uiLess);
  }
};

// A scan module of doubles: the controller it makes is a FakeScan the test can reach.
class FakeModule : public Velmor_Module {
 public:
  // Runs before the controller is handed over, which makes it the place for answers and hooks that
  // the very first call must already meet.
  std::function<void(FakeScan&)> prepare;  // called on each controller made
  bool withDeviceInfo = true;
  std::string deviceName = "Test Scanner";
  // Does not own the controller: it dangles once the owner drops it, and the next createController
  // points it at the new one.
  FakeScan* scan = nullptr;  // the last controller made (owned by the data source)

  std::unique_ptr<Velmor_DeviceInfo> createDeviceInfo() override {
    // Lets a test see how the data source copes when the module has no device information to give.
    if (!withDeviceInfo) return nullptr;
    auto info = std::make_unique<FakeDeviceInfo>();
    // The name is taken at this moment; changing deviceName later does not rename an object
    // already made.
    info->name = deviceName;
    return info;
  }
  std::unique_ptr<Velmor_SMController> createController() override {
    auto c = std::make_unique<FakeScan>();
    if (prepare) prepare(*c);
    scan = c.get();
    return c;
  }
  std::unique_ptr<Velmor_BITMAP> createBitmap() override { return nullptr; }
  std::unique_ptr<Velmor_FileCreate> createFileCreate() override { return nullptr; }
};

}  // namespace dstest
