// WMI through COM on root\cimv2. Built with MinGW-w64; links ole32, oleaut32, wbemuuid.
#include "platform/windows/windows_com.h"
#include "platform/windows/windows_text.h"
#include "platform/windows/windows_wmi.h"

#include <comdef.h>
#include <cstdio>
#include <wbemidl.h>

namespace quiva {

namespace {

std::string hresult_text(const char* what, HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    return std::string(what) + " failed: " + code;
}


// VARIANT to WmiValue; VT_NULL and VT_EMPTY are null. AdapterRAM and other uint32
// counts arrive as VT_I4, so large values read negative, as callers expect.
WmiValue from_variant(const VARIANT& v) {
    switch (v.vt) {
    case VT_BSTR: return win::narrow(std::wstring(v.bstrVal, SysStringLen(v.bstrVal)));
    case VT_BOOL: return v.boolVal != VARIANT_FALSE;
    case VT_I1: return static_cast<std::int64_t>(v.cVal);
    case VT_UI1: return static_cast<std::int64_t>(v.bVal);
    case VT_I2: return static_cast<std::int64_t>(v.iVal);
    case VT_UI2: return static_cast<std::int64_t>(v.uiVal);
    case VT_I4: return static_cast<std::int64_t>(v.lVal);
    case VT_UI4: return static_cast<std::int64_t>(v.ulVal);
    case VT_INT: return static_cast<std::int64_t>(v.intVal);
    case VT_UINT: return static_cast<std::int64_t>(v.uintVal);
    case VT_I8: return static_cast<std::int64_t>(v.llVal);
    case VT_UI8: return static_cast<std::int64_t>(v.ullVal);
    case VT_R4: return static_cast<double>(v.fltVal);
    case VT_R8: return v.dblVal;
    default: return std::monostate{};  // null, empty and arrays
    }
}

// How long one instance of a query may take to arrive: WMI providers can
// hang, and a fact that does not come in time is a fact not known.
constexpr long kInstanceWaitMs = 10000;

// root\cimv2 on the calling thread, which is inside a COM apartment.
Outcome<win::ComRef<IWbemServices>> connect_cimv2() {
    const HRESULT security = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                                  RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
    if (FAILED(security) && security != RPC_E_TOO_LATE) return Failure{hresult_text("CoInitializeSecurity", security)};
    win::ComRef<IWbemLocator> locator;
    HRESULT hr =
        CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator, locator.put_void());
    if (FAILED(hr)) return Failure{hresult_text("CoCreateInstance(WbemLocator)", hr)};
    win::ComRef<IWbemServices> services;
    hr = locator->ConnectServer(_bstr_t(L"ROOT\\CIMV2"), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                services.put());
    if (FAILED(hr)) return Failure{hresult_text("IWbemLocator::ConnectServer", hr)};
    hr = CoSetProxyBlanket(services.get(), RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                           RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
    if (FAILED(hr)) return Failure{hresult_text("CoSetProxyBlanket", hr)};
    return services;
}

WmiObject instance_of(IWbemClassObject& object) {
    WmiObject instance;
    object.BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY);
    BSTR name = nullptr;
    VARIANT value;
    VariantInit(&value);
    while (object.Next(0, &name, &value, nullptr, nullptr) == WBEM_S_NO_ERROR) {
        instance.set(win::narrow(std::wstring(name, SysStringLen(name))), from_variant(value));
        SysFreeString(name);
        VariantClear(&value);
    }
    object.EndEnumeration();
    return instance;
}

Outcome<std::vector<WmiObject>> run_query(IWbemServices& services, const std::string& class_name) {
    const std::wstring wql = L"SELECT * FROM " + win::widen(class_name);
    win::ComRef<IEnumWbemClassObject> enumerator;
    const HRESULT query = services.ExecQuery(_bstr_t(L"WQL"), _bstr_t(wql.c_str()),
                                             WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr,
                                             enumerator.put());
    if (FAILED(query)) return Failure{hresult_text("ExecQuery", query)};
    std::vector<WmiObject> objects;
    for (;;) {
        win::ComRef<IWbemClassObject> object;
        ULONG returned = 0;
        const HRESULT hr = enumerator->Next(kInstanceWaitMs, 1, object.put(), &returned);
        if (hr == WBEM_S_TIMEDOUT)
            return Failure{"WMI gave no " + class_name + " within " + std::to_string(kInstanceWaitMs) + " ms"};
        if (FAILED(hr)) return Failure{hresult_text("IEnumWbemClassObject::Next", hr)};
        if (returned == 0) break;
        objects.push_back(instance_of(*object.get()));
    }
    return objects;
}

// Each query runs in a COM apartment of its own, on a thread joined before
// it returns: the connection may be used from any thread, and every COM
// object is released inside the apartment that made it.
class ComWmiConnection : public WmiConnection {
public:
    Outcome<std::vector<WmiObject>> query(const std::string& class_name) override {
        return win::in_com_apartment(COINIT_MULTITHREADED, [&]() -> Outcome<std::vector<WmiObject>> {
            const Outcome<win::ComRef<IWbemServices>> services = connect_cimv2();
            if (!services) return Failure{services.error()};
            return run_query(*services->get(), class_name);
        });
    }
};

class ComWmiConnector : public WmiConnector {
public:
    // Connects once to tell at once whether WMI answers here.
    Outcome<std::shared_ptr<WmiConnection>> connect() override {
        const Outcome<bool> answered = win::in_com_apartment(COINIT_MULTITHREADED, []() -> Outcome<bool> {
            const Outcome<win::ComRef<IWbemServices>> services = connect_cimv2();
            if (!services) return Failure{services.error()};
            return true;
        });
        if (!answered) return Failure{answered.error()};
        return std::shared_ptr<WmiConnection>(std::make_shared<ComWmiConnection>());
    }
};

}  // namespace

std::shared_ptr<WmiConnector> com_wmi_connector() { return std::make_shared<ComWmiConnector>(); }

}  // namespace quiva
