#pragma once

#include <QString>
#include <stdexcept>

class TCIParams;
class TNMVTISParams;
class TVinParams;
class TKuxParams;
class TQuzParams;
class TDOCIMAGINGParams;
class TJyvParams;

// An error the web-service client library raises during a call.
class WebServiceError : public std::runtime_error {
public:
    explicit WebServiceError(const QString& message) : std::runtime_error(message.toStdString()), message_(message) {}
    const QString& message() const { return message_; }

private:
    QString message_;
};

// The maker's web-service client library as the program sees it: eight
// operations, each taking one parameter object. The library reads the request
// slots, writes the reply slots and flags into the same object, and writes its
// result files ("RESULTLIST.TXT", "QUZMESSAGE.TXT", "NMVTIS.PDF") into
// WebServiceResultDir(). An operation may raise WebServiceError.
//
// The default implementation is the in-process stand-in (WebServiceStandIn).
class WebServices {
public:
    virtual ~WebServices() = default;
    virtual void CentralizedInv(TCIParams& params) = 0;
    virtual void NMVTIS(TNMVTISParams& params) = 0;
    virtual void Vintelligence(TVinParams& params) = 0;
    virtual void KuxPostRnR(TKuxParams& params) = 0;
    virtual void QuzDealImport(TQuzParams& params) = 0;
    virtual void DocImageService(TDOCIMAGINGParams& params) = 0;
    virtual void SSOInJyv(TJyvParams& params) = 0;
    virtual void SendToJyv(TJyvParams& params) = 0;
};

// The installed library: the stand-in, made on first use, unless the program
// or a test installed another.
WebServices& webServices();
// Installs `services` (not owned); nullptr goes back to the stand-in.
void setWebServices(WebServices* services);

class ScopedWebServices {
public:
    explicit ScopedWebServices(WebServices& services) { setWebServices(&services); }
    ~ScopedWebServices() { setWebServices(nullptr); }
    ScopedWebServices(const ScopedWebServices&) = delete;
    ScopedWebServices& operator=(const ScopedWebServices&) = delete;
};

// The one folder the library's result files go to: the data root + "WEBSVC/"
// (created on first use). Never the working folder.
QString WebServiceResultDir();
// The full path of a result file in that folder.
QString WebServiceResultFile(const QString& name);

inline constexpr char ResultListFileName[] = "RESULTLIST.TXT";
inline constexpr char QuzMessageFileName[] = "QUZMESSAGE.TXT";
inline constexpr char NmvtisPdfFileName[] = "NMVTIS.PDF";
