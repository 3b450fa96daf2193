// SPDX-License-Identifier: MIT
#include "Lv2EditorUiDescriptor.h"

#include "IGraphicsOffscreen.h"
#include "Lv2EditorUi.h"
#include "Lv2EditorUiDescription.h"
#include "Lv2Variant.h"

#include <cstdio>
#include <cstring>
#include <exception>
#include <memory>
#include <stdexcept>
#include <vector>

namespace
{
// The handle the host passes back is the pointer Instantiate released from its unique_ptr, so
// casting it back recovers the Lv2EditorUi.
Lv2EditorUi* Self(LV2UI_Handle handle)
{
    return static_cast<Lv2EditorUi*>(handle);
}

// Deletes the UI that Instantiate created; the host must not use the handle after this.
void Cleanup(LV2UI_Handle handle)
{
    delete Self(handle);
}

void PortEvent(LV2UI_Handle handle, uint32_t port, uint32_t size, uint32_t format,
               const void* buffer)
{
    // These are C entry points that no exception may cross, so a port event that throws is
    // dropped.
    try
    {
        Self(handle)->PortEvent(port, size, format, buffer);
    }
    catch (...)
    {}
}

// A failure in the window counts as the window gone: the host stops driving it.

int Idle(LV2UI_Handle handle)
{
    try
    {
        return Self(handle)->Idle();
    }
    catch (...)
    {
        // Nonzero from idle tells the host the UI has closed.
        return 1;
    }
}

int Show(LV2UI_Handle handle)
{
    try
    {
        return Self(handle)->Show();
    }
    catch (...)
    {
        // Nonzero tells the host the window could not be shown.
        return 1;
    }
}

int Hide(LV2UI_Handle handle)
{
    try
    {
        return Self(handle)->Hide();
    }
    catch (...)
    {
        return 1;
    }
}

// Static tables outlive every instance, so ExtensionData can hand out their addresses.
const LV2UI_Idle_Interface kIdleInterface = {Idle};
const LV2UI_Show_Interface kShowInterface = {Show, Hide};

// Exactly the interfaces the bundle's description lists for the editor UI.
const void* ExtensionData(const char* uri)
{
    // A null URI is answered before strcmp, which must not see a null pointer.
    if (!uri)
        return nullptr;
    if (std::strcmp(uri, LV2_UI__idleInterface) == 0)
        return &kIdleInterface;
    if (std::strcmp(uri, LV2_UI__showInterface) == 0)
        return &kShowInterface;
    return nullptr;
}
} // namespace

// uri is built from uriBase in the initializer list, which works only because uriBase is declared
// before uri.
Lv2EditorUiDescriptor::Lv2EditorUiDescriptor(Factory factory_, std::string uriBase_,
                                             std::string resourceFolder_)
    : factory(factory_), uriBase(std::move(uriBase_)), uri(Lv2EditorUiUri(uriBase)),
      resourceFolder(std::move(resourceFolder_))
{
    // The descriptor points into the member string uri, so it stays valid only as long as this
    // object lives; copying is deleted for that reason.
    entry.descriptor.URI = uri.c_str();
    entry.descriptor.instantiate = Instantiate;
    entry.descriptor.cleanup = Cleanup;
    entry.descriptor.port_event = PortEvent;
    entry.descriptor.extension_data = ExtensionData;
    // Lets the static Instantiate find this object from the descriptor pointer the host gives
    // back.
    entry.owner = this;
}

LV2UI_Handle Lv2EditorUiDescriptor::Instantiate(const LV2UI_Descriptor* descriptor,
                                                const char* pluginUri, const char* bundlePath,
                                                LV2UI_Write_Function write,
                                                LV2UI_Controller controller, LV2UI_Widget* widget,
                                                const LV2_Feature* const* features)
{
    // Relies on descriptor being Entry's first member and on the host passing back the pointer Get
    // returned.
    const auto* self = reinterpret_cast<const Entry*>(descriptor)->owner;
    try
    {
        // Rejecting an empty bundle path also keeps folder.back() below from reading an empty
        // string.
        if (!pluginUri || !bundlePath || !*bundlePath)
            throw std::runtime_error("the host gave no plugin or bundle");
        std::string folder = bundlePath;
        // Ensures a separator, so "/lib/lv2/x.lv2" with resource folder "res" becomes
        // "/lib/lv2/x.lv2/res".
        if (folder.back() != '/')
            folder += '/';
        // The plugin's editor reads its resources from the default folder when it is built.
        IGraphicsOffscreen::SetDefaultResourceFolder(folder + self->resourceFolder);
        // On a match the plugin's ownership moves into the UI; otherwise unique_ptr frees it when
        // the error below is thrown.
        std::unique_ptr<IAudioPluginLV2> plugin(self->factory());
        const std::vector<Lv2Variant> variants = Lv2Variants(*plugin, self->uriBase);
        for (const Lv2Variant& variant : variants)
        {
            // The variants are computed as the Turtle generator computes them, so the host's URI
            // names one of them.
            if (variant.uri != pluginUri)
                continue;
            auto ui = std::make_unique<Lv2EditorUi>(std::move(plugin), variant,
                                                    Lv2EditorUi::Host{write, controller, features});
            // widget may be null; the host then simply gets no widget.
            if (widget)
                *widget = ui->Widget();
            // The host owns the handle from here until it calls Cleanup.
            return ui.release();
        }
        throw std::runtime_error(std::string("no plugin ") + pluginUri + " in this bundle");
    }
    catch (const std::exception& e)
    {
        // The host shows its own controls instead; the user learns why from its log.
        std::fprintf(stderr, "%s: the editor cannot open: %s\n", self->uri.c_str(), e.what());
    }
    catch (...)
    {
        std::fprintf(stderr, "%s: the editor cannot open\n", self->uri.c_str());
    }
    // Null tells the host instantiation failed.
    return nullptr;
}
