#pragma once

#include "foundation/Value.h"
#include "ui/model/ScanModeLink.h"

// The mode that scans without a main window, as the model sees it.
class UILessScanModeLink : public ModeLink {
 public:
  // The dictionary form of the scan settings the calling application supplied.
  virtual const fnd::Dictionary& getScanDic() = 0;
  // Replaces input source 7 of that dictionary.
  virtual int getInputSource() = 0;
  // The film holder area in platen-resolution pixels; its origin is added to film crops.
  virtual SRectDouble getFilmPlatenRect_Pixel96() = 0;
  // The area the found frames are placed in (platen-resolution pixels): the film holder's, or
  // the whole platen's for a request of the platen.
  virtual SRectDouble getFramesAreaRect_Pixel96() = 0;
  // A feeder request's whole sheet (platen-resolution pixels); empty for any other request.
  virtual SRectDouble getFeederRect_Pixel96() { return SRectDouble{{0, 0}, {0, 0}}; }
  virtual const ThumbnailList& getThumbnailList() = 0;
  virtual const CropList& getCropList() = 0;
  virtual Quirel_CropInfo* getTemplateCrop() = 0;
  virtual Quirel_PreferenceInfo* getPreferenceInfo() = 0;
  virtual Quirel_UIScannerInfo* getScannerInfo() = 0;
  virtual void setThumbnailImage(Quirel_PreviewInfo* preview) = 0;
};
