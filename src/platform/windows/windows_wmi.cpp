// WMI through COM on root\cimv2. Built with MinGW-w64; links ole32, oleaut32, wbemuuid.
#include "platform/windows/windows_text.h"
#include "platform/windows/windows_wmi.h"

#include <comdef.h>
#include <cstdio>
#include <stdexcept>
#include <wbemidl.h>

namespace quiva {

namespace {

std::string hresult_text(const char* what, HRESULT hr) {
    char code[16];
    std::snprintf(code, sizeof code, "0x%08lX", static_cast<unsigned long>(hr));
    return std::string(what) + " failed: " + code;
}

void check(HRESULT hr, const char* what) {
    if (FAILED(hr)) throw std::runtime_error(hresult_text(what, hr));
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

class ComWmiConnection : public WmiConnection {
public:
    explicit ComWmiConnection(IWbemServices* services) : _services(services) {}
    ~ComWmiConnection() override {
        if (_services) _services->Release();
    }
    ComWmiConnection(const ComWmiConnection&) = delete;
    ComWmiConnection& operator=(const ComWmiConnection&) = delete;

    std::vector<WmiObject> query(const std::string& class_name) override {
        const std::wstring wql = L"SELECT * FROM " + win::widen(class_name);
        IEnumWbemClassObject* enumerator = nullptr;
        check(_services->ExecQuery(_bstr_t(L"WQL"), _bstr_t(wql.c_str()),
                                   WBEM_FLAG_FORWARD_ONLY | WBEM_FLAG_RETURN_IMMEDIATELY, nullptr, &enumerator),
              "ExecQuery");
        std::vector<WmiObject> objects;
        for (;;) {
            IWbemClassObject* object = nullptr;
            ULONG returned = 0;
            HRESULT hr = enumerator->Next(WBEM_INFINITE, 1, &object, &returned);
            if (FAILED(hr)) {
                enumerator->Release();
                throw std::runtime_error(hresult_text("IEnumWbemClassObject::Next", hr));
            }
            if (returned == 0) break;
            WmiObject instance;
            object->BeginEnumeration(WBEM_FLAG_NONSYSTEM_ONLY);
            BSTR name = nullptr;
            VARIANT value;
            VariantInit(&value);
            while (object->Next(0, &name, &value, nullptr, nullptr) == WBEM_S_NO_ERROR) {
                instance.set(win::narrow(std::wstring(name, SysStringLen(name))), from_variant(value));
                SysFreeString(name);
                VariantClear(&value);
            }
            object->EndEnumeration();
            object->Release();
            objects.push_back(std::move(instance));
        }
        enumerator->Release();
        return objects;
    }

private:
    IWbemServices* _services;
};

class ComWmiConnector : public WmiConnector {
public:
    std::shared_ptr<WmiConnection> connect() override {
        HRESULT hr = CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        if (FAILED(hr) && hr != RPC_E_CHANGED_MODE) check(hr, "CoInitializeEx");
        hr = CoInitializeSecurity(nullptr, -1, nullptr, nullptr, RPC_C_AUTHN_LEVEL_DEFAULT,
                                  RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE, nullptr);
        if (FAILED(hr) && hr != RPC_E_TOO_LATE) check(hr, "CoInitializeSecurity");

        IWbemLocator* locator = nullptr;
        check(CoCreateInstance(CLSID_WbemLocator, nullptr, CLSCTX_INPROC_SERVER, IID_IWbemLocator,
                               reinterpret_cast<void**>(&locator)),
              "CoCreateInstance(WbemLocator)");
        IWbemServices* services = nullptr;
        hr = locator->ConnectServer(_bstr_t(L"ROOT\\CIMV2"), nullptr, nullptr, nullptr, 0, nullptr, nullptr,
                                    &services);
        locator->Release();
        check(hr, "IWbemLocator::ConnectServer");
        hr = CoSetProxyBlanket(services, RPC_C_AUTHN_WINNT, RPC_C_AUTHZ_NONE, nullptr, RPC_C_AUTHN_LEVEL_CALL,
                               RPC_C_IMP_LEVEL_IMPERSONATE, nullptr, EOAC_NONE);
        if (FAILED(hr)) {
            services->Release();
            check(hr, "CoSetProxyBlanket");
        }
        return std::make_shared<ComWmiConnection>(services);
    }
};

}  // namespace

std::shared_ptr<WmiConnector> com_wmi_connector() { return std::make_shared<ComWmiConnector>(); }

}  // namespace quiva
