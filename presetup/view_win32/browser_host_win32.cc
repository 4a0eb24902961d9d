/*
 * Hosts the system's web browser control in a window and turns its COM callbacks into plain
 * IBrowserEvents calls. Create makes a site object, gives it to the control, activates the control
 * in place and connects the site as event sink; from then on navigation events arrive in the
 * site's Invoke. When the top document completes, a click sink is attached to it, which reports
 * clicks on buttons by id. Host, site and control refer to each other, so Destroy takes them apart
 * in a fixed order, and the site can outlive the host with its back pointers cleared.
 */
#include "presetup/view_win32/browser_host_win32.h"

#include <exdisp.h>
#include <exdispid.h>
#include <mshtml.h>
#include <ole2.h>

#include <vector>

namespace {

// The HTML document of the system's engine (the toolchain's uuid library lacks it).
const CLSID kHtmlDocumentClass = {
    0x25336920, 0x03F9, 0x11cf, {0x8F, 0xD0, 0x00, 0xAA, 0x00, 0x68, 0x6F, 0x13}};

// The program is an 8-bit one: the control's texts in the system's code page.
std::string Narrow(const wchar_t* text) {
  if (!text || !*text) return {};
  // With length -1 the size includes the terminator: "abc" gives 4 and a string of 3. A size of 1
  // is an empty text and 0 a failure, and both come back as an empty string.
  const int size = WideCharToMultiByte(CP_ACP, 0, text, -1, nullptr, 0, nullptr, nullptr);
  if (size <= 1) return {};
  std::string out(static_cast<size_t>(size - 1), '\0');
  // The full size is passed again, so the terminator is written too and lands on the string's own
  // closing zero.
  WideCharToMultiByte(CP_ACP, 0, text, -1, &out[0], size, nullptr, nullptr);
  return out;
}

// The reverse of Narrow, with the same size rule; Navigate uses it for the address it hands to the
// control.
std::wstring WideText(const std::string& text) {
  if (text.empty()) return {};
  const int size = MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, nullptr, 0);
  if (size <= 1) return {};
  std::wstring out(static_cast<size_t>(size - 1), L'\0');
  MultiByteToWideChar(CP_ACP, 0, text.c_str(), -1, &out[0], size);
  return out;
}

// An event argument given as a string, by value or by reference.
std::string StringArgument(const VARIANT& argument) {
  const VARIANT* v = &argument;
  // Event arguments may arrive as a reference to another VARIANT; one such level is unwrapped
  // before the type is looked at.
  if (V_VT(v) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
  if (V_VT(v) == VT_BSTR) return Narrow(V_BSTR(v));
  if (V_VT(v) == (VT_BSTR | VT_BYREF) && V_BSTRREF(v)) return Narrow(*V_BSTRREF(v));
  return {};
}

// Yields 0 for a type other than a 32-bit integer, so a status that cannot be read reaches the
// owner as 0.
long LongArgument(const VARIANT& argument) {
  const VARIANT* v = &argument;
  if (V_VT(v) == (VT_VARIANT | VT_BYREF) && V_VARIANTREF(v)) v = V_VARIANTREF(v);
  if (V_VT(v) == VT_I4) return V_I4(v);
  if (V_VT(v) == (VT_I4 | VT_BYREF) && V_I4REF(v)) return *V_I4REF(v);
  return 0;
}

void SetCancel(const VARIANT& argument, bool cancel) {
  // Cancel is an output: the answer goes through the pointer into the caller's variable, and an
  // argument of another type is left alone. VARIANT_TRUE is -1, so a plain C++ true would not be
  // the same value.
  if (V_VT(&argument) == (VT_BOOL | VT_BYREF) && V_BOOLREF(&argument))
    *V_BOOLREF(&argument) = cancel ? VARIANT_TRUE : VARIANT_FALSE;
}

// The argument i of an event, counted from the first as the event lists them (the dispatch
// interface hands them over last first).
const VARIANT& Argument(const DISPPARAMS* params, UINT i) {
  // With 7 arguments, argument 1 is rgvarg[5] and argument 6 is rgvarg[0]. The index must be below
  // cArgs, or the unsigned subtraction wraps; Invoke therefore checks the count before it asks.
  return params->rgvarg[params->cArgs - 1 - i];
}

// Compares whole names, case included: "big Buttons" is split into "big" and "Buttons" and
// matches, while "BigButtons" does not. Doubled spaces merely produce empty names.
bool HasButtonsClass(const std::string& classes) {
  size_t start = 0;
  while (start < classes.size()) {
    const size_t end = classes.find(' ', start);
    const std::string name = classes.substr(start, end == std::string::npos ? end : end - start);
    if (name == "Buttons") return true;
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return false;
}

// A plain IDispatch that does nothing but take Invoke: the base of both sinks.
class CDispatchBase : public IDispatch {
 public:
  STDMETHODIMP_(ULONG) AddRef() override { return InterlockedIncrement(&m_nRefs); }
  STDMETHODIMP_(ULONG) Release() override {
    // The count is kept in a local because the member is gone once the object has deleted itself.
    const LONG refs = InterlockedDecrement(&m_nRefs);
    if (refs == 0) delete this;
    return refs;
  }
  STDMETHODIMP GetTypeInfoCount(UINT* count) override {
    if (count) *count = 0;
    return S_OK;
  }
  STDMETHODIMP GetTypeInfo(UINT, LCID, ITypeInfo**) override { return E_NOTIMPL; }
  STDMETHODIMP GetIDsOfNames(REFIID, LPOLESTR*, UINT, LCID, DISPID*) override {
    return E_NOTIMPL;
  }

 protected:
  // Protected, so that outside code ends the object through Release; virtual, so that deleting
  // from this base also runs the derived destructor.
  virtual ~CDispatchBase() = default;
  // Starts at 1, the reference of whoever called new, who has to give it up with Release.
  LONG m_nRefs = 1;
};

// The document's onclick: finds the element of class "Buttons" that the click was in.
class CClickSink : public CDispatchBase {
 public:
  // The document is not held: it holds this sink, and calls it only while it lives.
  CClickSink(IHTMLDocument2* document, IBrowserEvents* events)
      : m_pDocument(document), m_pEvents(events) {}
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    if (iid == IID_IUnknown || iid == IID_IDispatch) {
      *out = static_cast<IDispatch*>(this);
      AddRef();
      return S_OK;
    }
    *out = nullptr;
    return E_NOINTERFACE;
  }
  // The call's own arguments are ignored; the click is read from the window's current event
  // object, which is valid while the handler runs.
  STDMETHODIMP Invoke(DISPID, REFIID, LCID, WORD, DISPPARAMS*, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    IHTMLWindow2* window = nullptr;
    IHTMLEventObj* event = nullptr;
    IHTMLElement* element = nullptr;
    if (SUCCEEDED(m_pDocument->get_parentWindow(&window)) && window &&
        SUCCEEDED(window->get_event(&event)) && event &&
        SUCCEEDED(event->get_srcElement(&element))) {
      // Climbs from the element clicked towards the root, so a click on an image inside a button
      // still finds the button. One reference is held at a time and released before the next step.
      while (element) {
        BSTR classes = nullptr;
        const bool button =
            SUCCEEDED(element->get_className(&classes)) && HasButtonsClass(Narrow(classes));
        SysFreeString(classes);
        if (button) {
          BSTR id = nullptr;
          std::string text;
          if (SUCCEEDED(element->get_id(&id))) text = Narrow(id);
          SysFreeString(id);
          element->Release();
          element = nullptr;
          // The element is released before the owner is called, and the id is already a copy. A
          // button without an id is not reported, and the climb ends there instead of trying an
          // outer one.
          if (!text.empty()) m_pEvents->OnButtonClicked(text);
          break;
        }
        IHTMLElement* parent = nullptr;
        element->get_parentElement(&parent);
        element->Release();
        element = parent;
      }
    }
    if (event) event->Release();
    if (window) window->Release();
    return S_OK;
  }

 private:
  IHTMLDocument2* m_pDocument;
  IBrowserEvents* m_pEvents;
};

}  // namespace

// The client site of the control, its in-place site and frame, and the sink of its events: one
// object, owned by CBrowserHost and by the control's references to it.
class CBrowserSite : public IOleClientSite,
                     public IOleInPlaceSite,
                     public IOleInPlaceFrame,
                     public CDispatchBase {
 public:
  CBrowserSite(CBrowserHost* host, IBrowserEvents* events) : m_pHost(host), m_pEvents(events) {}
  // The control may keep references to the site after the host has let go, so late callbacks must
  // find null here instead of a host that no longer exists.
  void Detach() {
    m_pHost = nullptr;
    m_pEvents = nullptr;
  }

  // IUnknown, once for every interface.
  STDMETHODIMP QueryInterface(REFIID iid, void** out) override {
    // Several bases bring their own IUnknown, but COM identity demands one fixed pointer for it,
    // here the client site's. The casts matter: each interface has its own address within the
    // object, and a void pointer cannot be adjusted afterwards.
    if (iid == IID_IUnknown || iid == IID_IOleClientSite)
      *out = static_cast<IOleClientSite*>(this);
    else if (iid == IID_IOleWindow || iid == IID_IOleInPlaceSite)
      *out = static_cast<IOleInPlaceSite*>(this);
    else if (iid == IID_IOleInPlaceFrame || iid == IID_IOleInPlaceUIWindow)
      *out = static_cast<IOleInPlaceFrame*>(this);
    else if (iid == IID_IDispatch || iid == DIID_DWebBrowserEvents2)
      *out = static_cast<IDispatch*>(this);
    else {
      *out = nullptr;
      return E_NOINTERFACE;
    }
    AddRef();
    return S_OK;
  }
  // One override serves the tables of all the bases and forwards to the single count in
  // CDispatchBase.
  STDMETHODIMP_(ULONG) AddRef() override { return CDispatchBase::AddRef(); }
  STDMETHODIMP_(ULONG) Release() override { return CDispatchBase::Release(); }

  // IOleClientSite
  STDMETHODIMP SaveObject() override { return E_NOTIMPL; }
  STDMETHODIMP GetMoniker(DWORD, DWORD, IMoniker** out) override {
    *out = nullptr;
    return E_NOTIMPL;
  }
  STDMETHODIMP GetContainer(IOleContainer** out) override {
    *out = nullptr;
    return E_NOINTERFACE;
  }
  STDMETHODIMP ShowObject() override { return S_OK; }
  STDMETHODIMP OnShowWindow(BOOL) override { return S_OK; }
  STDMETHODIMP RequestNewObjectLayout() override { return E_NOTIMPL; }

  // IOleWindow (of the site and of the frame)
  STDMETHODIMP GetWindow(HWND* window) override {
    *window = m_pHost ? m_pHost->m_hWindow : nullptr;
    return *window ? S_OK : E_FAIL;
  }
  STDMETHODIMP ContextSensitiveHelp(BOOL) override { return E_NOTIMPL; }

  // IOleInPlaceSite
  STDMETHODIMP CanInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnInPlaceActivate() override { return S_OK; }
  STDMETHODIMP OnUIActivate() override { return S_OK; }
  // Tells the control where to sit: position and clip are both the whole client area. A null
  // document window means that the frame window serves as document window too.
  STDMETHODIMP GetWindowContext(IOleInPlaceFrame** frame, IOleInPlaceUIWindow** document,
                                LPRECT position, LPRECT clip,
                                LPOLEINPLACEFRAMEINFO info) override {
    *frame = static_cast<IOleInPlaceFrame*>(this);
    // The frame pointer handed out is a counted reference that the caller will release.
    AddRef();
    *document = nullptr;
    HWND window = m_pHost ? m_pHost->m_hWindow : nullptr;
    GetClientRect(window, position);
    GetClientRect(window, clip);
    info->fMDIApp = FALSE;
    info->hwndFrame = window;
    info->haccel = nullptr;
    info->cAccelEntries = 0;
    return S_OK;
  }
  STDMETHODIMP Scroll(SIZE) override { return E_NOTIMPL; }
  STDMETHODIMP OnUIDeactivate(BOOL) override { return S_OK; }
  STDMETHODIMP OnInPlaceDeactivate() override { return S_OK; }
  STDMETHODIMP DiscardUndoState() override { return E_NOTIMPL; }
  STDMETHODIMP DeactivateAndUndo() override { return E_NOTIMPL; }
  // Accepted without moving anything; the control's rectangle is set by FitToWindow.
  STDMETHODIMP OnPosRectChange(LPCRECT) override { return S_OK; }

  // IOleInPlaceUIWindow and IOleInPlaceFrame: no tool space, menus or status line to share.
  STDMETHODIMP GetBorder(LPRECT) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP RequestBorderSpace(LPCBORDERWIDTHS) override { return INPLACE_E_NOTOOLSPACE; }
  STDMETHODIMP SetBorderSpace(LPCBORDERWIDTHS) override { return OLE_E_INVALIDRECT; }
  STDMETHODIMP SetActiveObject(IOleInPlaceActiveObject* object, LPCOLESTR) override {
    // The new object is counted before the old one is released, so that setting the same object
    // again cannot drop its last reference. Null simply clears the field, which ReleaseActive
    // relies on.
    if (object) object->AddRef();
    if (m_pActive) m_pActive->Release();
    m_pActive = object;
    return S_OK;
  }
  STDMETHODIMP InsertMenus(HMENU, LPOLEMENUGROUPWIDTHS) override { return E_NOTIMPL; }
  STDMETHODIMP SetMenu(HMENU, HOLEMENU, HWND) override { return S_OK; }
  STDMETHODIMP RemoveMenus(HMENU) override { return E_NOTIMPL; }
  STDMETHODIMP SetStatusText(LPCOLESTR) override { return S_OK; }
  STDMETHODIMP EnableModeless(BOOL) override { return S_OK; }
  STDMETHODIMP TranslateAccelerator(LPMSG, WORD) override { return S_FALSE; }

  // DWebBrowserEvents2
  STDMETHODIMP Invoke(DISPID id, REFIID, LCID, WORD, DISPPARAMS* params, VARIANT*, EXCEPINFO*,
                      UINT*) override {
    // After Detach there is no listener, and late events are swallowed as handled.
    if (!m_pEvents || !params) return S_OK;
    switch (id) {
      case DISPID_BEFORENAVIGATE2:  // pDisp, URL, Flags, TargetFrameName, PostData, Headers, Cancel
        // The owner answers whether to go on, while the control asks whether to cancel, hence the
        // negation. In the navigate-error case below, true already means cancel and is passed as
        // it is.
        if (params->cArgs == 7)
          SetCancel(Argument(params, 6),
                    !m_pEvents->OnBeforeNavigate(StringArgument(Argument(params, 1))));
        break;
      case DISPID_NAVIGATEERROR:  // pDisp, URL, Frame, StatusCode, Cancel
        if (params->cArgs == 5)
          SetCancel(Argument(params, 4),
                    m_pEvents->OnNavigateError(StringArgument(Argument(params, 1)),
                                               LongArgument(Argument(params, 3))));
        break;
      case DISPID_DOCUMENTCOMPLETE:  // pDisp, URL
        // Sub-frames raise this event too; without the test the owner would be told of completion
        // once per frame.
        if (params->cArgs == 2 && IsTopFrame(Argument(params, 0))) {
          // Clicks are hooked before the owner hears of the document, so the buttons already
          // report when it reacts, for instance by showing the window.
          if (m_pHost) m_pHost->HookDocumentClicks();
          if (m_pEvents) m_pEvents->OnDocumentComplete(StringArgument(Argument(params, 1)));
        }
        break;
      case DISPID_NEWWINDOW3:  // ppDisp, Cancel, dwFlags, bstrUrlContext, bstrUrl
        if (params->cArgs == 5) {
          // The new window is refused before the owner is asked, so its reaction to the address
          // cannot change that.
          SetCancel(Argument(params, 1), true);
          m_pEvents->OnNewWindow(StringArgument(Argument(params, 4)));
        }
        break;
      case DISPID_NEWWINDOW2:  // ppDisp, Cancel: where NewWindow3 is missing, no window either
        if (params->cArgs == 2) SetCancel(Argument(params, 1), true);
        break;
      default:
        break;
    }
    return S_OK;
  }

  // S_OK means that the control used the key; S_FALSE or an error leaves the message to the
  // caller's loop.
  bool TranslateKey(MSG& message) {
    return m_pActive && m_pActive->TranslateAccelerator(&message) == S_OK;
  }
  void ReleaseActive() { SetActiveObject(nullptr, nullptr); }

 private:
  ~CBrowserSite() override { ReleaseActive(); }

  bool IsTopFrame(const VARIANT& frame) const {
    if (!m_pHost || !m_pHost->m_pBrowser || V_VT(&frame) != VT_DISPATCH || !V_DISPATCH(&frame))
      return false;
    // COM promises equal pointers for the same object just for IUnknown, so both sides are asked
    // for it; comparing the IDispatch and IWebBrowser2 pointers directly could fail for the same
    // browser.
    IUnknown* a = nullptr;
    IUnknown* b = nullptr;
    V_DISPATCH(&frame)->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&a));
    m_pHost->m_pBrowser->QueryInterface(IID_IUnknown, reinterpret_cast<void**>(&b));
    const bool same = a && a == b;
    if (a) a->Release();
    if (b) b->Release();
    return same;
  }

  CBrowserHost* m_pHost;
  IBrowserEvents* m_pEvents;
  // A counted reference, unlike the two borrowed pointers above; it has to be dropped for the
  // control to go away.
  IOleInPlaceActiveObject* m_pActive = nullptr;
};

CBrowserHost::~CBrowserHost() { Destroy(); }

// Tests by creating a document and dropping it at once. COM must be initialised on this thread,
// otherwise the answer is false.
bool CBrowserHost::HtmlEngineAvailable() {
  IUnknown* document = nullptr;
  const HRESULT hr = CoCreateInstance(kHtmlDocumentClass, nullptr, CLSCTX_INPROC_SERVER,
                                      IID_IUnknown, reinterpret_cast<void**>(&document));
  if (FAILED(hr) || !document) return false;
  document->Release();
  return true;
}

// Can be called again: the earlier control is destroyed first. The window and the events object
// are borrowed and must outlive the control. Failure paths end in Destroy, which leaves m_hrLast
// alone, so LastResult still holds the result of the step that failed.
bool CBrowserHost::Create(HWND window, IBrowserEvents* events) {
  Destroy();
  m_hWindow = window;
  m_pEvents = events;
  m_pSite = new CBrowserSite(this, events);
  m_hrLast = CoCreateInstance(CLSID_WebBrowser, nullptr, CLSCTX_INPROC_SERVER, IID_IOleObject,
                              reinterpret_cast<void**>(&m_pObject));
  if (FAILED(m_hrLast) || !m_pObject) {
    m_pObject = nullptr;
    Destroy();
    return false;
  }
  RECT area{};
  GetClientRect(window, &area);
  // The site must be known before activation, because the control asks it for its window and frame
  // while DoVerb runs.
  if (FAILED(m_hrLast = m_pObject->SetClientSite(static_cast<IOleClientSite*>(m_pSite))) ||
      FAILED(m_hrLast = m_pObject->DoVerb(OLEIVERB_INPLACEACTIVATE, nullptr,
                                          static_cast<IOleClientSite*>(m_pSite), 0, window,
                                          &area)) ||
      FAILED(m_hrLast = m_pObject->QueryInterface(IID_IWebBrowser2,
                                                  reinterpret_cast<void**>(&m_pBrowser)))) {
    Destroy();
    return false;
  }
  IConnectionPointContainer* container = nullptr;
  IConnectionPoint* point = nullptr;
  m_hrLast = m_pBrowser->QueryInterface(IID_IConnectionPointContainer,
                                        reinterpret_cast<void**>(&container));
  if (SUCCEEDED(m_hrLast)) m_hrLast = container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point);
  // Advise makes the control hold its own reference to the site; the cookie is what Destroy needs
  // to end the connection.
  if (SUCCEEDED(m_hrLast))
    m_hrLast = point->Advise(static_cast<IDispatch*>(m_pSite), &m_dwCookie);
  if (point) point->Release();
  if (container) container->Release();
  if (FAILED(m_hrLast)) {
    Destroy();
    return false;
  }
  // No message boxes of the page's scripts.
  m_pBrowser->put_Silent(VARIANT_TRUE);
  FitToWindow();
  return true;
}

// True means that the navigation was accepted, not that the page loaded; a later failure arrives
// through OnNavigateError.
bool CBrowserHost::Navigate(const std::string& url) {
  if (!m_pBrowser) return false;
  const std::wstring wide = WideText(url);
  BSTR address = SysAllocString(wide.c_str());
  // One empty VARIANT stands for the four optional arguments: flags, target frame, post data and
  // headers.
  VARIANT empty;
  VariantInit(&empty);
  m_hrLast = m_pBrowser->Navigate(address, &empty, &empty, &empty, &empty);
  SysFreeString(address);
  return SUCCEEDED(m_hrLast);
}

void CBrowserHost::FitToWindow() {
  if (!m_pBrowser) return;
  RECT area{};
  GetClientRect(m_hWindow, &area);
  m_pBrowser->put_Left(0);
  m_pBrowser->put_Top(0);
  m_pBrowser->put_Width(area.right - area.left);
  m_pBrowser->put_Height(area.bottom - area.top);
}

bool CBrowserHost::DocumentSize(int& width, int& height) const {
  if (!m_pBrowser) return false;
  bool ok = false;
  IDispatch* dispatch = nullptr;
  IHTMLDocument2* document = nullptr;
  IHTMLElement* body = nullptr;
  IHTMLElement2* body2 = nullptr;
  if (SUCCEEDED(m_pBrowser->get_Document(&dispatch)) && dispatch &&
      SUCCEEDED(dispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document))) &&
      SUCCEEDED(document->get_body(&body)) && body &&
      SUCCEEDED(body->QueryInterface(IID_IHTMLElement2, reinterpret_cast<void**>(&body2)))) {
    long w = 0;
    long h = 0;
    // If reading a scroll size fails, width and height are still overwritten, so they count for
    // something just when the result is true.
    ok = SUCCEEDED(body2->get_scrollWidth(&w)) && SUCCEEDED(body2->get_scrollHeight(&h));
    width = static_cast<int>(w);
    height = static_cast<int>(h);
  }
  if (body2) body2->Release();
  if (body) body->Release();
  if (document) document->Release();
  if (dispatch) dispatch->Release();
  return ok;
}

void CBrowserHost::HookDocumentClicks() {
  IDispatch* dispatch = nullptr;
  IHTMLDocument2* document = nullptr;
  if (m_pBrowser && SUCCEEDED(m_pBrowser->get_Document(&dispatch)) && dispatch &&
      SUCCEEDED(dispatch->QueryInterface(IID_IHTMLDocument2, reinterpret_cast<void**>(&document)))) {
    // Our own sink takes the document's click handler, one per page loaded.
    CClickSink* sink = new CClickSink(document, m_pEvents);
    VARIANT handler;
    VariantInit(&handler);
    // The VARIANT merely borrows the sink and is not cleared. The document takes its own reference
    // in put_onclick, so after our Release the sink lives as long as the document keeps it as
    // handler.
    V_VT(&handler) = VT_DISPATCH;
    V_DISPATCH(&handler) = sink;
    document->put_onclick(handler);
    sink->Release();
  }
  if (document) document->Release();
  if (dispatch) dispatch->Release();
}

// Meant for the message loop, before a message is dispatched; without a control it is false and
// the message goes its normal way.
bool CBrowserHost::TranslateAccelerator(MSG& message) {
  return m_pSite && m_pSite->TranslateKey(message);
}

// Undoes Create from any stage it reached, and a second call finds null pointers and does nothing.
// Events are disconnected first, so that stopping and closing the browser no longer reaches the
// owner.
void CBrowserHost::Destroy() {
  if (m_pBrowser) {
    // Zero means that Advise never succeeded and there is nothing to disconnect.
    if (m_dwCookie) {
      IConnectionPointContainer* container = nullptr;
      IConnectionPoint* point = nullptr;
      if (SUCCEEDED(m_pBrowser->QueryInterface(IID_IConnectionPointContainer,
                                               reinterpret_cast<void**>(&container))) &&
          SUCCEEDED(container->FindConnectionPoint(DIID_DWebBrowserEvents2, &point)))
        point->Unadvise(m_dwCookie);
      if (point) point->Release();
      if (container) container->Release();
      m_dwCookie = 0;
    }
    m_pBrowser->Stop();
    m_pBrowser->Release();
    m_pBrowser = nullptr;
  }
  if (m_pObject) {
    m_pObject->Close(OLECLOSE_NOSAVE);
    // Makes the control give up its reference to the site; site and control would otherwise keep
    // each other alive.
    m_pObject->SetClientSite(nullptr);
    m_pObject->Release();
    m_pObject = nullptr;
  }
  if (m_pSite) {
    // The active object belongs to the control, so it is released here and not left until the
    // site's own end, which a remaining reference could delay.
    m_pSite->ReleaseActive();
    m_pSite->Detach();
    static_cast<IOleClientSite*>(m_pSite)->Release();
    m_pSite = nullptr;
  }
}
