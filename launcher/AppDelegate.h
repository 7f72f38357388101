#pragma once

#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <ctime>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "capture/DeviceBrowserDelegate.h"
#include "capture/ScannerDeviceDelegate.h"
#include "foundation/FileCalls.h"
#include "foundation/FileManager.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Timer.h"
#include "foundation/Value.h"
#include "kit/Alert.h"
#include "kit/ApplicationDelegate.h"
#include "kit/TableView.h"
#include "kit/WindowDelegate.h"
#include "launcher/DataSourcePort.h"
#include "launcher/PlacedFiles.h"
#include "launcher/ScanStopLine.h"
#include "launcher/save/SaveModuleCore.h"
#include "launcher/save/SM_ImageProperty_Struct.h"
#include "ui/base/SettingsNotKept.h"

namespace capture {
class DeviceBrowser;
class ScannerDevice;
}  // namespace capture
namespace kit {
class Button;
class Control;
class ScrollView;
class Window;
}  // namespace kit
class Zorvik_ProcessImageDialog;
class Zorvik_RecentBlocks;
class Zorvik_RunLosses;
class ISM_XFORM_INFO;

// The launcher: finds the user's scanner, lets the user choose one when there are several,
// opens it through the data source, and closes everything when the data source or the user
// asks. Everything runs on the main thread.
//
// Waits (device detection, the capability message) run the main loop in rounds, so device
// reports arrive meanwhile; each also ends as soon as the application is terminating.
class Zorvik_AppDelegate : public kit::ApplicationDelegate,
                           public capture::DeviceBrowserDelegate,
                           public capture::ScannerDeviceDelegate,
                           public kit::TableViewDataSource,
                           public kit::TableViewDelegate,
                           public kit::WindowDelegate {
 public:
  static constexpr const char* kXferReadyNotification = "MSG_XFERREADY";
  static constexpr const char* kCloseRequestNotification = "MSG_CLOSEDSREQ";
  static constexpr const char* kDocumentEndNotification = "MSG_DOCUMENTEND";
  static constexpr const char* kSaveInfoNotification = "ntfQuirel_SaveInfo";
  static constexpr const char* kSaveColourNotification = "ntfQuirel_SaveColour";
  static constexpr const char* kDeviceListFile = "VantrelDevice.plist";
  static constexpr const char* kSelectDeviceName = "SelectDeviceName";
  static constexpr const char* kNameColumn = "name";
  // The capability message: code "zorv", asking the device to stop polling.
  static constexpr std::uint32_t kCapabilityMessageCode = 0x7A6F7276;
  static constexpr const char* kAppName = "Vantrel Trivolan";
  // Waits count rounds of 0.05 s, never clock time: 200 rounds are the 10 s allowed.
  static constexpr double kRoundSeconds = 0.05;
  static constexpr int kWaitRounds = 200;
  static constexpr int kTableRows = 256;
  // Tags of the main menu's items.
  enum MenuTag {
    kTagAbout = 1000, kTagHide, kTagHideOthers, kTagShowAll, kTagQuit,
    kTagCut = 2100, kTagCopy, kTagPaste, kTagDelete, kTagSelectAll,
    kTagMinimize = 3000, kTagZoom, kTagBringAll,
  };

  // Registers the value transformers "NSImageFromCGImage" and "MyDeviceName" (once).
  static void initialize();
  // Runs the main loop for the interval on the main thread (device reports arrive meanwhile);
  // sleeps elsewhere.
  static void waitMainThread(double seconds);
  // Turns the main run loop until something happens (an event, a queued call, a wake-up from a
  // save worker), at most `seconds`; off the main thread it sleeps them.
  static void waitMainThreadForEvent(double seconds);

  // Starts browsing for scanners at once. deviceFile: the device definition file to browse
  // (empty: the default, which TRIVOLAN_DEVICE_FILE may override). makeDataSource: the data
  // source made at launch (empty: none).
  explicit Zorvik_AppDelegate(Zorvik_DataSourceFactory makeDataSource = {}, const std::string& deviceFile = {});
  // The request the data source opens its user interface with (the program's --request file).
  void setRequest(const fnd::Dictionary& request) { mRequest = request; }
  // Exit statuses of a request to scan: every image it asked for saved as asked; failed or refused
  // (nothing saved, an image lost, what it asked for not made); cancelled by the user part-way;
  // ended by a signal, whose number is added.
  static constexpr int kExitSaved = 0;
  static constexpr int kExitFailed = 1;
  static constexpr int kExitCancelled = 2;
  static constexpr int kExitSignalBase = 128;
  // The program's exit status: for a request to scan one of the above, whatever was saved before
  // its end; otherwise 0.
  int exitStatus() const;
  // A signal that ends the session (a shutdown, a closed terminal): the program ends as its Close
  // does, the settings written and the run's marks and folders removed. A question up is given up
  // as its Cancel would be; a scan under way is cancelled as its Cancel does, the images saved
  // before it kept; tried again on later turns of the loop, in every mode, until the program ends.
  void endAsClose();
  // endAsClose for that signal, which a request's exit status then tells.
  void endOnSignal(int signal);
  // Ends the editing of every window, so that a number half typed is taken as its Close takes it.
  void commitTypedEntries();
  // The display went away: nothing can be shown or asked any more. The program ends without its
  // main loop: no window is touched and the loop is not turned; the caller ends the process.
  // The scan under way is told to stop (a stop that does not return in its bound is left
  // behind). An image still waiting for rows is dropped at once; one whose rows are all in is
  // finished and put on its name (closed here when the transfer run held on this thread would
  // have closed it), the ending waiting for it as long as the work makes progress, within a
  // bound; any partial file left unfinished then is removed through its held folder.
  void endWithoutDisplay();
  // The same for a signal the main loop did not answer, from another thread: what the held main
  // thread would do is not done here (a picture not yet closed is dropped).
  void endUnanswered();
  // The watchdog's ending of a run stuck after a signal, each step in a bound of its own, so that
  // a save folder that stopped answering keeps nothing on other folders: releaseTheProgram (the
  // single-program lock and socket), then endUnanswered (a picture that could not be kept is said
  // on the error output, with where its bytes are), then removeWorkingFolders.
  void endStuck(const std::function<void()>& releaseTheProgram, const std::function<void()>& removeWorkingFolders);
  // Whether the saving of pictures moved since the probe's last call (Zorvik_SaveWorkWatch): for
  // the signals' watchdog, on its own thread.
  std::function<bool()> saveWorkProbe() const;
  // After the run's end: save work has not ended (a worker, or a picture's close beside the
  // loop, held in a flush the end's wait gave up on once its picture was put on its name, or held
  // in a write once the picture's bytes were kept aside and said: keepPicturesAtTheEnd). The
  // delegate must then not be destroyed under it: the process ends with it left to the system.
  bool saveWorkLeftBehind() const;
  // The program's end, before the working folders go (any thread, within a bound): the bytes of
  // each picture not on its name are kept out of them (keepUnplacedPictures) and said on the error
  // output, once; the exit status then says a picture was not saved.
  void keepPicturesAtTheEnd();
  // A picture's bytes could not be kept out of the run's working folder (its file system refused
  // both a second link and a move): the folder is left, its mark taken off so that no later start
  // sweeps it, and must not be removed. Any thread.
  bool picturesLeftInTheWorkingFolder() const;
  ~Zorvik_AppDelegate() override;
  Zorvik_AppDelegate(const Zorvik_AppDelegate&) = delete;
  Zorvik_AppDelegate& operator=(const Zorvik_AppDelegate&) = delete;

  // --- Application
  void applicationDidFinishLaunching(kit::Application& app) override;
  kit::TerminateReply applicationShouldTerminate(kit::Application& app) override;
  // With a request of its own the driver may have no window open for a while (its frame-select
  // dialog closes before the scan): the program then ends on the data source's close request.
  bool applicationShouldTerminateAfterLastWindowClosed(kit::Application&) override { return !mRequest; }
  void applicationWillTerminate(kit::Application& app) override;

  // The main menu as the program ships it: three menus with their items by tag, untitled
  // until launch localises them. Made when there is no main menu yet.
  static void installMainMenu();
  void showAboutPanel();
  static std::string localizedStringForKey(std::string_view key);
  static fnd::Value infoValueForKey(std::string_view key);

  // --- Device-select dialog
  void createDeviceSelectDialog();
  int numberOfRowsInTableView(kit::TableView& table) override;
  fnd::Value objectValueForTableColumn(kit::TableView& table, const kit::TableColumn* column, int row) override;
  void tableViewSelectionDidChange(kit::TableView& table) override;
  bool tableViewShouldSelectRow(kit::TableView& table, int row) override;
  void selectScanner_OkButtonClick(kit::Control* sender);
  void selectScanner_CancelButtonClick(kit::Control* sender);
  // The scanner shown in a row of the table, or null.
  std::shared_ptr<capture::ScannerDevice> selectedScanner(int row) const;

  // --- Device detection and opening
  std::shared_ptr<capture::ScannerDevice> GetICDevice();
  // Waits in rounds until the chosen device is one of the device list; timedOut is set when
  // the rounds ran out or the application is terminating.
  void waitDeviceDetect(bool& timedOut);
  void startScan();

  // --- Close
  void ntfCloseRequest(const fnd::Notification& notification);
  void closeRequest();
  void terminatePVTO();
  void showModalDialog() { mModal = true; }
  void closeModalDialog() { mModal = false; }

  // --- Image transfer (AppDelegateTransfer.cpp)
  static constexpr std::uint32_t kBlockSize = 0x100000;
  static constexpr double kPollSeconds = 0.05;
  // An ending without the main loop: how long the work that finishes pictures gets in all (a
  // large TIFF's close and flush on a loaded machine take seconds), how long it may go without
  // progress, and how long the scan's stop gets before it is left behind.
  static constexpr std::uint32_t kEndingWaitMs = 15000;
  static constexpr std::uint32_t kEndingStallMs = 5000;
  static constexpr std::uint32_t kEndingStopWaitMs = 2000;
  // "MSG_XFERREADY": the run starts 0.1 s later, after the data source's post has returned.
  void ntfXferReady(const fnd::Notification& notification);
  // One scan request: pulls every image in 1 MiB blocks into the save driver and tells the
  // data source the end of saving once.
  void xferReady();
  // The save layout of a scanner depth (1, 8, 16, 24, 48 bits per pixel); 0xACA03 for another
  // depth, 0xAF207 for a zero resolution, width, length or depth.
  static CMResult imagePropertyFor(const DT_IMAGEINFO& info, SM_ImageProperty_Struct* property);
  // The transfer record as each image starts: everything "don't care", the launcher's buffer.
  static TW_IMAGEMEMXFER presetTransferRecord(void* buffer);
  bool isTransferring() const { return mTransferring; }

  // --- Save settings and file naming (AppDelegateSave.cpp)
  // "ntfQuirel_SaveInfo": the save settings of the next scan request.
  void ntfQuirel_SaveInfo(const fnd::Notification& notification);
  // Before each image: the next free numbered name, handed to the save driver.
  void changeSaveFileName();
  // "ntfQuirel_SaveColour": the colour keys of the save settings, as the scan about to start
  // decides its pixels; they replace those a request's own save settings gave.
  void ntfQuirel_SaveColour(const fnd::Notification& notification);
  // The colour keys of save settings taken; the user told when the matching asked for cannot
  // be made.
  void takeSaveColour(const fnd::Dictionary& info);
  // Format pair, JPEG compression, application and device names of the image's transform.
  void setFileFormat(ISM_XFORM_INFO* xform) const;
  // The save folder of `path` exists, is writable and holds the current image: 0 when the
  // file at the save path exists, 0xD7200 when it does not (yet); 0xDF200 not writable,
  // 0xDF400 missing or too full for a TIFF about to be written (each after its message).
  CMResult checkSavePathAccess(const std::string& path, std::uint32_t format);
  // Why the save folder made no file of the current image, when the folder is the cause: gone,
  // refusing files (read-only, no rights) or too full for it, in the system's words. `code` is
  // the save driver's. Nothing when the folder had room and took files.
  std::optional<std::string> whySaveFolderLostTheImage(CMResult code) const;
  // Why the working folder `folder` (the save pipeline's temporary files) lost the image, when
  // it was the cause: it takes no files, or, on a disk of its own, it has less room than the
  // image's working file (a write that met the full disk took its part away again).
  std::optional<std::string> whyWorkingFolderLostTheImage(const std::string& folder) const;
  // What became of an image whose working file its temporary folder stopped taking.
  enum class WorkingFolderEnd {
    NotTheFolder,  // the folder takes files and has room: not its cause
    WrittenAgain,  // begun again in the fallback from what was on the disk: the image goes on there
    ImageLost,     // the fallback took the folder's place, but this image could not be written again
    Refused,       // not given up (a request's folder, or the fallback too takes no files)
    ReadBackFailed,  // what its working file took whole could not be read back (why: the read's own)
  };
  // The open image's working file `workingFile` in `*workingFolder` could not be written: when
  // the folder is the cause and can be given up for the fallback, the image is begun again there,
  // its rows read back from the file through the descriptor kept of it, the last few from
  // `recent`; *workingFolder then names the folder the run works in.
  // `why` (when given) takes the folder's reason.
  WorkingFolderEnd goOnInTheFallback(std::string* workingFolder, const std::string& workingFile,
                                     const Zorvik_RecentBlocks& recent, int* why);
  // The final passes of the image kept for another working folder go on in the fallback, reading
  // its working file where it lies: true when they run again. Otherwise the image is given up
  // (its files gone), *lostWhy the folder's reason.
  bool finalPassInTheFallback(std::string* workingFolder, int* lostWhy);
  // A scan whose page needs more than the room left in the working folder `*workingFolder`, one
  // that still takes files: the data source keeps that scan's files in the fallback without giving
  // the folder up, and the working files of the same scan follow them there (*workingFolder then
  // names it), so that the disk short of room is never filled by the other writer. False only
  // when the save module could not be pointed there.
  bool followTheScanToItsFallback(const Zorvik_DataSourcePort& ds, std::string* workingFolder);
  // Where the working files of the picture now saved go once `folder` refused them for `why`: the
  // fallback, for the folder chosen; for the fallback, the folder chosen again, then the fallback
  // made anew. A picture moves a few times at most: "" past that, or when no folder takes it.
  std::string nextWorkingFolder(const std::string& folder, int why);
  // The run's working folder `*workingFolder` refused its second look at the run's start
  // (`refused`, in the system's words), even for a moment: the run goes on in the fallback, the
  // save module pointed there and *workingFolder naming it. False when none takes it.
  bool startTheRunInTheFallback(std::string* workingFolder, const std::string& refused);
  // (AppDelegateImageStart.cpp) Why the working folder `folder` refused the open image's working
  // file, as an errno, when it is the folder's cause: `ownError` (the failed call's own reason),
  // else the last refusal noted there since the image began, else what the folder says now. 0
  // when the folder takes files.
  int whyWorkingFolderRefused(const std::string& folder, int ownError) const;
  // The image's start (the look at its working folder, its working file's open) refused with `rc`:
  // met as a refused write is. A folder that refused is given up for the fallback and the image
  // begun there; CM_OK then, *workingFolder naming the fallback. Else the start's code, with
  // *refusedWhy set when no folder took the image (0: the folder is not the cause).
  CMResult startInTheFallback(std::string* workingFolder, const ISM_IMAGE_INFO* image, CMResult rc, int* refusedWhy);
  // (AppDelegateLostPictures.cpp) One message naming every picture of `pictures`, lost for one
  // cause: `key` (the picture's name, then `rest`) for one, `key`_MANY (the names listed, then
  // `rest`) for more. Nothing for none.
  void showLostPictures(const std::string& key, const std::vector<std::string>& pictures, fnd::Array rest);
  // What follows the lost pictures' names in a message saying the save folder `folder` refused
  // them for `why` (the system's words): the folder, the reason and the advice that fits it.
  static fnd::Array saveFolderRefusal(const std::string& folder, const std::string& why);
  // `picture` lost on its own while the run went on: under its save folder's cause when that
  // folder refused it, else the working folder `workingFolder`'s, else with no cause named.
  void loseOnItsOwn(Zorvik_RunLosses& losses, const std::string& picture, const std::string& workingFolder) const;
  // Each of the run's losses said, one message per cause, then where the run stopped a scan
  // whose rest was never scanned.
  void sayLosses(const Zorvik_RunLosses& losses);
  // Whether the file name of `path` (and the longer name it is written under first) fits the
  // name limit of its folder's file system.
  static bool nameFitsFolder(const std::string& path);
  // The first free numbered path for `path` (folder/name_date.ext), or the next one after the
  // image saved at `path` (same name and date, the number advanced).
  std::string fileNameWithNumber(const std::string& path, bool isFirst);
  // text + "_" + today as yyyymmdd; the text itself with skip.
  static std::string stringAddTimeStamp(const std::string& text, bool skip);
  // The name a picture takes when `taken` (folder/name_date_NNNN.ext) is found taken as it is put
  // in place: the next number no file of either format has, as fileNameWithNumber counts; empty
  // past the last number. Any thread.
  static std::string nextFreeName(const std::string& taken);
  // The largest number of the files in `folder` named prefix_NNNN (any extension, any case,
  // precomposed form); 0 when there is none.
  static std::uint32_t FindMaxFileNumber(const std::string& folder, const std::string& prefix);
  static bool IsFile(const std::string& path);
  // Tests: "today" and the free space of a folder (empty: the system's).
  using Clock = std::function<std::time_t()>;
  static void setClock(Clock clock);
  static void setFreeSpaceSource(fnd::FileManager::FreeSpaceSource source);
  // Tests: whether a folder can be written to (empty: the system's answer, which is always
  // yes for the superuser).
  static void setWritableSource(std::function<bool(const std::string& folder)> source);
  // Tests: whether the image file module loads, with why not (empty: the module's own answer).
  using CodecCheck = std::function<bool(std::string* why)>;
  static void setCodecCheck(CodecCheck check);

  std::uint32_t saveFileFormat() const { return mSaveFileFormat; }
  const std::string& saveFilePath() const { return m_SaveFilePath; }
  const std::string& saveFileName() const { return m_SaveFileName; }
  const std::string& saveFileURL() const { return mSaveFilePathBookmark; }
  const std::string& saveFileURLSecurityBookmark() const { return mSaveFilePathSecurityBookmark; }
  const std::optional<std::string>& outputProfilePath() const { return m_OutputPf_FilePath; }
  std::uint32_t compression() const { return mCompression; }
  std::uint32_t colorSetting() const { return m_ColorSetting; }
  std::uint32_t outFileFormat() const { return m_uiOutFileFormat; }
  std::uint32_t fileNumber() const { return m_FileNum; }
  bool fileIndexOver() const { return mFileIndexOver; }
  // The image being transferred (the free-space check's size).
  void setRawImageProperty(const SM_ImageProperty_Struct& p) { m_RawImageProperty = p; }

  // --- The program's own defaults file (AppDelegateDefaults.cpp)
  // The defaults file could not be written (`error` ends in the system's reason): the user hears
  // it once a run, on standard error in a request run, else in a box once the scanner is open and
  // no transfer runs (the driver's window, starting, says it with its own files), unless the
  // driver's window has said its settings are not kept. Called from the defaults' own report of
  // the failure.
  void defaultsNotKept(const std::string& file, const std::string& error);

  // --- Scanner discovery
  // The device list, or nothing when the file is missing or unreadable.
  static std::optional<fnd::Dictionary> getVantrelDevicePlist();
  // Tests: read the device list from this file instead (empty: the resource).
  static void setDeviceListPath(const std::string& path);
  // Whether the name is one of the names (exactly, case-sensitive).
  static bool isSupportedDevice(const std::vector<std::string>& names, const std::string& name);
  // What of a scanner's identifier a row shows beside its name, when other scanners (their
  // identifiers in `twins`, its own among them) share that name.
  static std::string distinguishingPart(const std::string& identifier, const std::vector<std::string>& twins);
  bool isConnectDevice() const;
  // The entry handed to the data source when this device is opened: the device list's entry
  // for a device of the maker, one made from the device for a SANE device (the scan module
  // drives every SANE device); nothing for a device the program does not open.
  static std::optional<fnd::Dictionary> deviceEntry(const capture::ScannerDevice& device);
  void didAddDevice(capture::DeviceBrowser& browser, capture::ScannerDevice& device, bool moreComing) override;
  void didRemoveDevice(capture::DeviceBrowser& browser, capture::ScannerDevice& device, bool moreGoing) override;
  void didEnumerateLocalDevices(capture::DeviceBrowser& browser) override;
  void rearregeDevice();
  void didOpenSession(capture::ScannerDevice& device, int error) override;
  void deviceDidBecomeReady(capture::ScannerDevice& device) override;
  void didEncounterError(capture::ScannerDevice& device, int error, const std::string& description) override;
  // The device went away: its name leaves the list.
  void didRemoveDevice(capture::ScannerDevice& device) override;
  // Sends the capability message to the chosen device and waits for its answer.
  bool sendMessageforOpenUSB();
  // The device's answer to the capability message; its content is not used.
  struct CapabilityAnswer {
    bool done = false;
    int error = 0;
  };
  static void recieveCapabilityMessage(const fnd::Data& inData, int error, CapabilityAnswer& contextInfo);

  // --- State, for the program's own checks and for tests
  kit::Window* deviceSelectWindow() const { return window.get(); }
  kit::TableView* scannersTableView() const { return mScannersTableView; }
  kit::Button* okButton() const { return mOkBtn; }
  kit::Button* cancelButton() const { return mCancelBtn; }
  kit::Window* aboutWindow() const { return mAboutWindow.get(); }
  const std::vector<std::string>& deviceNames() const { return mDeviceName; }
  std::vector<std::shared_ptr<capture::ScannerDevice>> scanners() const;
  std::shared_ptr<capture::ScannerDevice> device() const { return mDevice; }
  capture::DeviceBrowser& deviceBrowser() const { return *mDeviceBrowser; }
  Zorvik_DataSourcePort* dataSource() const { return mDirectTWAIN.get(); }
  // Calls waiting for a later turn of the main loop (those that ran are dropped as new ones come).
  std::size_t pendingCallCount() const { return mPendingCalls.size(); }
  SaveModuleCore& saveModule() { return mSaveModule; }
  Zorvik_ProcessImageDialog& searchingNotice() const { return *m_SerchDeviceDlg; }
  Zorvik_ProcessImageDialog& savingNotice() const { return *m_ProcDlg; }
  Zorvik_ProcessImageDialog& closingNotice() const { return *m_EndDlg; }
  bool isModal() const { return mModal; }
  bool isScanning() const { return mScanning; }
  void setScanning(bool on) { mScanning = on; }
  std::int32_t uiNotOpen() const { return mUINotOpen; }
  bool isTerminating() const;
  // Rounds the last wait ran.
  int lastWaitRounds() const { return mLastWaitRounds; }

 private:
  // Shows a launcher message of "PictavoTrivo" with the modal flag raised around it.
  void showLauncherError(const char* key);
  // No supported scanner: the message, then the end.
  void noScannerFound();
  // With no scanner found: when the device file the environment names cannot be used, says
  // which file and why; false when it is not the cause.
  bool explainDeviceFile();
  // Labels the rows again and sorts them case-insensitively, the scanners in the same order.
  void sortDeviceNames();
  void reloadScanners();
  void clearTableSelection();
  // Some listed scanner may yet be taken away by SANE's answer.
  bool mayStillWithdraw() const;
  // With nothing chosen, selects the scanner opened last time, else the first row.
  void selectOfferedRow();
  void terminateApplication();
  // Shows a launcher message of `table` with the modal flag raised around it.
  void showLauncherMessage(const char* key, const char* table, const fnd::Array& args = {});
  // After a failed save: when the image file module cannot be loaded (so that no image can be
  // saved at all), a message naming it and why; true when it was shown.
  bool showCodecModuleMissing();
  // Waits (turning the main loop, or not) until the save driver runs no worker, as long as their
  // work moves: the flush bound passed since the save last moved (Zorvik_SaveWorkWatch::stalled)
  // ends the wait.
  void waitForSaveWorkers(bool turnLoop);
  // endWithoutDisplay and endUnanswered: onTheMainThread, the image's main-thread steps may be
  // taken here.
  void endWithoutLoop(bool onTheMainThread);
  // Runs work on a thread of its own while this (main) thread turns its loop, until it ends. A
  // write or close of a picture's file held in its writer past the flush bound since the save last
  // moved gives the writer up (leaveHeldWriter): the work comes back with the aborted error.
  void runBesideTheLoop(const std::function<void()>& work);
  // --- Calls on a picture's files held past the bound (AppDelegateHeldCalls.cpp)
  // The open image's writer, held in a call on `writing` (its file, read before the work began),
  // is given up and its folder noted as one that stopped answering. Whether it was. Main thread.
  bool leaveHeldWriter(const std::string& writing);
  // Why `folder` lost the image, when a writer there was given up so ("it stopped answering").
  std::optional<std::string> heldCauseIn(const std::string& folder) const;
  static std::string heldCauseText();
  // Reads `size` bytes at `at` of the working file `file` (open as `fd`) into `out` on a thread of
  // its own while this (main) thread turns its loop, waited for as the save's work (up to the
  // flush bound since it last moved). Held past that, the read is left to the system with a
  // descriptor and a buffer of its own, the file's folder is noted as one that stopped answering,
  // and nothing is answered. Main thread.
  std::optional<fnd::FileCalls::Read> readBackWithinTheBound(int fd, std::uint8_t* out, std::size_t size,
                                                             std::uint64_t at, int* error, const std::string& file);
  std::vector<std::string> mHeldFolders;
  // The work running beside the loop, counted: an ending that cannot turn the loop waits on it.
  struct BesideTheLoop {
    std::mutex mutex;
    std::condition_variable ended;
    int running = 0;
  };
  std::shared_ptr<BesideTheLoop> mBesideTheLoop = std::make_shared<BesideTheLoop>();
  // How the wait for an image's final JPEG ended.
  // ImageFailed: the image's passes failed (shown, its files gone); the next image goes on.
  // WorkingFolderStopped: its passes failed because the working folder stopped taking files, its
  // working file whole there (SaveModuleCore::GetParkedImage).
  enum class JpegWaitEnd { Saved, FolderRefused, ImageFailed, Failed, WorkingFolderStopped };
  JpegWaitEnd waitForFinalJpeg();
  // After a TIFF's close: waits until its worker has flushed it and put it on its name, as long as
  // that moves; a flush held past its bound puts it on its name for its writer. 0 when it is
  // placed, else why not (the save driver's error).
  CMResult waitForPlacing();
  std::string localizedDialogText(const fnd::Dictionary& strings, const char* key) const;

  // Shared only with the calls into it that serve events: whatever a nested turn of the loop
  // ends, the object a call is in stays until that call has returned.
  std::shared_ptr<Zorvik_DataSourcePort> mDirectTWAIN;
  // The scan's stop for an ending on another thread; cut before the data source goes.
  const std::shared_ptr<Zorvik_ScanStopLine> mStopLine = std::make_shared<Zorvik_ScanStopLine>();
  Zorvik_DataSourceFactory mMakeDataSource;
  SaveModuleCore mSaveModule;  // readied here; the transfer loop feeds it
  // The block the data source fills, kept for the session: a fresh one for every image cost its
  // first-touch page faults before the first row could come.
  std::unique_ptr<std::uint8_t[]> mTransferBlock;
  std::unique_ptr<capture::DeviceBrowser> mDeviceBrowser;
  std::shared_ptr<capture::ScannerDevice> mDevice;
  mutable std::mutex mScannersLock;  // guards mScanners; never held while calling out
  std::vector<std::shared_ptr<capture::ScannerDevice>> mScanners;
  std::vector<std::string> mDeviceName;
  // Kept scanners whose session failed to open (by identifier): they never become ready.
  std::vector<std::string> mFailedSessions;
  // The only scanner became ready while SANE was still searching: it is opened once the search
  // ends and it is still the only one.
  bool mOnlyScannerWaits = false;
  // Several scanners became ready while SANE's answer could still take some of them away: the
  // choice is offered once the search has ended.
  bool mDialogWaits = false;
  // Scanners that reported ready, by identifier.
  std::set<std::string> mReadyScanners;
  fnd::Date mStartTime;
  std::unique_ptr<Zorvik_ProcessImageDialog> m_ProcDlg;
  std::unique_ptr<Zorvik_ProcessImageDialog> m_SerchDeviceDlg;
  std::unique_ptr<Zorvik_ProcessImageDialog> m_EndDlg;
  std::unique_ptr<kit::Window> window;
  kit::ScrollView* mScrollView = nullptr;  // views owned by the dialog's content view
  kit::TableView* mScannersTableView = nullptr;
  kit::Button* mOkBtn = nullptr;
  kit::Button* mCancelBtn = nullptr;
  std::unique_ptr<kit::Window> mAboutWindow;
  std::unique_ptr<kit::Alert> mErrorAlert;
  // Calls on a later turn of the main loop, invalidated when the delegate goes.
  std::vector<std::shared_ptr<fnd::Timer>> mPendingCalls;
  void performLater(double seconds, std::function<void()> call);
  // Save settings of the current request (AppDelegateSave.cpp).
  bool mHasSaveSettings = false;
  bool mSaveNameTooLong = false;  // the save name does not fit the save folder's name limit
  bool mSavedAFile = false;       // a scan's file was saved in this run of the program
  bool mLostASave = false;        // an image of a scan made no file, or not as asked, in this run of the program
  std::size_t mKeptAsideCount = 0;  // pictures put whole elsewhere than on a name of the save
  std::uint32_t mSaveFileFormat = 0;
  std::string m_SaveFilePath;
  std::string m_SaveFileName;
  std::string mSaveFilePathSecurityBookmark;  // the save folder
  std::string mSaveFilePathBookmark;          // the folder with the file's name
  std::uint32_t m_ColorSetting = 0;
  std::optional<std::string> m_OutputPf_FilePath;
  std::optional<fnd::Dictionary> mRequest;  // setRequest
  bool mIsLargeTif = false;  // always off
  std::uint32_t mCompression = 0;
  std::uint32_t m_uiOutFileFormat = 0;
  std::uint32_t m_FileNum = 0;
  bool mFileIndexOver = false;
  // The save name was handed to an image of this scan (saved or lost): the next takes another.
  bool mSaveNameGiven = false;
  int mPicturesNamed = 0;  // the pictures of this scan named so far
  // Working-file failures noted before the open image began (imageio::FailedWorkingFiles).
  std::uint64_t mWorkingFailuresMark = 0;
  // The picture whose working files moved between temporary folders, and how many times.
  std::string mMovesOf;
  int mMoves = 0;
  // The image being transferred (AppDelegateTransfer.cpp).
  SM_ImageProperty_Struct m_RawImageProperty{};
  bool mTransferring = false;
  bool mCloseAfterRun = false;  // a close request waits for the transfer run
  bool mRunWhole = false;       // a transfer run saved every image of its scan
  bool mRunCut = false;         // a transfer run ended before every image of its scan was saved
  int mEndSignal = 0;           // the signal that ends the program, 0 none
  bool mScanCancelled = false;  // the user cancelled a scan (kept when the data source goes)
  std::shared_ptr<fnd::Timer> mEndingAsClose;  // endAsClose's tries, while they go on
  bool mClosingAsAsked = false;                // a close asked by one of them is under way
  bool mClosing = false;                       // the close has begun: any other close does nothing
  bool mXferReadyAfterRun = false;  // a transfer request waits for the transfer run
  bool mSelectDevice = false;
  bool mModal = false;
  bool mScanning = false;
  std::atomic<bool> mTerminating{false};
  std::int32_t mUINotOpen = 1;
  // The program has said that no scanner can be used (it ends once the message is answered).
  bool mNoScannerSaid = false;
  int mLastWaitRounds = 0;

  // --- Pictures that did not take the name they were given (AppDelegatePlacing.cpp)
  // Takes what the save wrote down about pictures put elsewhere than their name (another file
  // took it meanwhile): the save's current name follows the picture; a picture kept aside is
  // not saved as asked. A request says each at once on its error output; the window keeps them
  // for tellPlacings.
  void notePlacings();
  // The window's: one message for each picture put elsewhere, once the transfer run is over.
  void tellPlacings();
  // An ending with no window left: each picture put elsewhere said on the error output.
  void sayPlacingsAtTheEnd();
  // The text that tells where a picture went.
  static std::string placingText(const imageio::Placing& placing);
  // One line on the error output, for whoever started the program.
  static void sayOnErrorOutput(const std::string& text);
  // After a wait for the save that gave up (its flush not back within its bound): the pictures
  // written whole take their names (or the next, or are kept aside visibly) for their writers,
  // within a bound. False when a working file is still left (see sayUnkeptPictures).
  bool keepWrittenPictures();
  // Says on the error output each picture written whole that the run could not put in place, and
  // where its bytes are; with cutShortToo, each one cut short too (its folder stopped answering).
  // A picture whose bytes were kept aside (keepUnplacedPictures) is said by tellKeptPictures
  // instead. Any thread.
  void sayUnkeptPictures(bool cutShortToo) const;
  Zorvik_PlacedFiles mPlacedFiles;
  std::vector<imageio::Placing> mPlacingsToTell;

  // --- Pictures a held write kept from their names (AppDelegateKeptBytes.cpp)
  // After a wait for the save gave up (the flush bound passed with nothing moving): each picture
  // closed whose passes have not put it on its name, written whole nowhere, has its only bytes (a
  // working file in the run's working folder, which goes at the end) kept under a visible name
  // beside that folder, never removed; within a bound (the file system of the working folder may
  // not answer either). Any thread. How many pictures are not placed so far.
  std::size_t keepUnplacedPictures();
  // After the save's passes of a picture failed (its save folder refused the final file, for a
  // moment or for good): its only complete bytes, its working file, are kept as by
  // keepUnplacedPictures, said with the folder and why (tellKeptPictures). Main thread.
  void keepRefusedPictures();
  // A picture its save folder left whole under its hidden working name only (it refused every
  // name): a copy under a visible name in the temporary folder, which `placing` then names. Main
  // thread.
  void keepHiddenPictureInSight(imageio::Placing* placing);
  // Keeps each of `toKeep` out of the working folder (already in mKeptPictures), within a bound;
  // with writersDone (no writer reads them any more), their working names go once kept.
  void keepOutside(const std::vector<SaveModuleCore::UnplacedImage>& toKeep, bool writersDone);
  // Says each picture kept that was not said yet, with where its bytes are: in a box when the
  // window can still show one (withBoxes, main thread), else on the error output. Whether any.
  bool tellKeptPictures(bool withBoxes = true);
  // A wait for the save's workers at the program's end that serves the windows (their paint and
  // input, never a call queued for the ordinary loop) until no worker runs, or the flush bound has
  // passed since the work last moved: then as waitForSaveWorkers.
  void waitForSaveAtTheEnd();
  // A picture not placed, and where its bytes are (its kept name, or its working file when it
  // could not be kept).
  // Its save folder and why that folder refused it, for one its folder refused
  // (keepRefusedPictures); none for one held in its write. Whether the file kept lacks what the
  // saved picture would carry (its EXIF block and thumbnail: a working file kept as it was).
  struct KeptPicture {
    std::string target;
    std::string bytesAt;
    bool said = false;
    std::string folder;
    std::string why;
    bool lacksDetails = true;
  };
  struct KeptPictures {
    std::mutex mutex;
    std::vector<KeptPicture> pictures;
    // The names of the pictures a run has named lost (showLostPictures): the ending never names
    // them again for their files left unfinished.
    std::vector<std::string> namedLost;
  };
  const std::shared_ptr<KeptPictures> mKeptPictures = std::make_shared<KeptPictures>();
  bool mEndWaitRuns = false;
  std::atomic<bool> mKeepingLeftBehind{false};

  // --- A JPEG's final pass, and a scan request that ends without images
  // The final pass of the JPEG just requested has ended (its file renamed into place or its
  // error recorded): only then does the folder check see what was saved.
  bool finalJpegPassEnded();
  // From a request's save settings on (AppDelegateScanEnd.cpp): the data source announcing its
  // images, and the end of the scanner's document. A document that ends with no image
  // announced (cancelled, failed, refused) ends the request: no transfer run will clear
  // `mScanning` for it.
  void watchScanRequestEnd();
  void scanDocumentEnded();
  bool mImagesAnnounced = false;
  std::shared_ptr<char> mScanEndAlive = std::make_shared<char>();  // queued calls' liveness

  // --- The defaults file that cannot be written (AppDelegateDefaults.cpp)
  void watchDefaultsWrites();
  // Tells the settings notices gathered (the defaults file not kept or set aside, with whatever
  // else is gathered), the not kept only unless told already this run.
  void tellDefaultsNotKept();
  // tellDefaultsNotKept, unless the start or a transfer runs: they tell it once over.
  void tellDefaultsNoticesWhenQuiet();
  bool mToldDefaultsNotKept = false;
  fnd::NotificationCenter::Token mDefaultsWriteToken;
  fnd::NotificationCenter::Token mDefaultsSetAsideToken;
  fnd::NotificationCenter::Token mSettingsToldToken;
  fnd::NotificationCenter::Token mImagesAnnouncedToken;
  fnd::NotificationCenter::Token mDocumentEndToken;
};
