// SPDX-License-Identifier: MIT
#include "Lv2EditorUi.h"

#include "IGraphicsX11.h"
#include "Lv2FindFeature.h"

#include <cmath>
#include <cstdint>
#include <cstring>
#include <stdexcept>
#include <string>

Lv2EditorUi::Lv2EditorUi(std::unique_ptr<IAudioPluginLV2> plugin_, const Lv2Variant& variant,
                         const Host& host)
    : plugin(std::move(plugin_)), ports(variant.ports), write(host.write),
      controller(host.controller)
{
    // The cast yields null when the plugin has no editor or its editor is not the X11 one.
    editor = dynamic_cast<IGraphicsX11*>(plugin->GetEditor());
    if (!editor)
        throw std::runtime_error("the plugin was built without the X11 editor");
    // A host falls back to its own controls when the UI refuses; a face of crossed boxes
    // would only hide a broken installation.
    std::string folder;
    if (!editor->ResourceFolder(&folder))
        throw std::runtime_error("no editor resources in " + editor->GetResourceFolder());
    if (!editor->MissingResources().empty())
        throw std::runtime_error("the editor's " + editor->MissingResources().front() +
                                 " is missing from " + folder);

    // These optional features may be absent; each null pointer is checked before use.
    resize = static_cast<const LV2UI_Resize*>(Lv2FindFeature(host.features, LV2_UI__resize));
    touch = static_cast<const LV2UI_Touch*>(Lv2FindFeature(host.features, LV2_UI__touch));
    grabbed.assign(static_cast<size_t>(plugin->NParams()), false);
    editor->SetTitle(variant.name);
    // Set before the window opens, so changes made in the editor reach the host from the start.
    plugin->SetUiParamListener(this);

    // X11 hands the parent over as a window id in the pointer.
    if (void* parent = const_cast<void*>(Lv2FindFeature(host.features, LV2_UI__parent)))
        if (!OpenView(parent))
        {
            // The constructor throws, so the destructor never runs; the listener is cleared here
            // instead.
            plugin->SetUiParamListener(nullptr);
            throw std::runtime_error(editor->Error());
        }
}

Lv2EditorUi::~Lv2EditorUi()
{
    plugin->SetUiParamListener(nullptr);
    editor->CloseEditorView();
}

LV2UI_Widget Lv2EditorUi::Widget() const
{
    return editor->IsOpen() ? editor->Window() : nullptr;
}

bool Lv2EditorUi::OpenView(void* parent)
{
    if (!editor->OpenEditorView(parent))
        return false;
    // Only a window inside the host's parent reports its size; a window of its own opened by Show
    // does not.
    if (parent && resize)
        resize->ui_resize(resize->handle, editor->Width(), editor->Height());
    plugin->OnEditorOpened();
    return true;
}

void Lv2EditorUi::PortEvent(uint32_t port, uint32_t size, uint32_t format, const void* buffer)
{
    // Only format 0 holding exactly one float is a control value; events on other formats are
    // dropped.
    if (format != 0 || size != sizeof(float) || !buffer)
        return;
    int index = -1;
    // A port that matches no parameter leaves index at -1.
    for (int i = 0; i < ports.nParams; ++i)
        if (ports.ParamPort(i) == port)
            index = i;
    IParam* param = plugin->GetParam(index);
    if (!param)
        return;
    float value;
    std::memcpy(&value, buffer, sizeof value);
    // NaN and infinity are ignored, as the processing instance ignores them in its control ports.
    if (!std::isfinite(value))
        return;
    // As the plugin takes a changed control port: the controls first, then whatever the
    // plugin derives from the value (a knob grayed by a switch). Nothing here tells the host.
    FwMutexLock lock(plugin->GetMutex());
    param->SetValueClamped(value);
    editor->ValueFromHost(index, param->Value(), false);
    plugin->HandleParamChange(index);
}

int Lv2EditorUi::Idle()
{
    if (editor->IsOpen() && editor->Idle())
        return 0;
    EndGestures();
    return 1;
}

int Lv2EditorUi::Show()
{
    if (editor->IsOpen())
        return 0;
    // A null parent opens a window of its own.
    return OpenView(nullptr) ? 0 : 1;
}

int Lv2EditorUi::Hide()
{
    EndGestures();
    editor->CloseEditorView();
    return 0;
}

void Lv2EditorUi::ParamGestureBegins(int index)
{
    // A second begin on a grabbed parameter is dropped, so the host sees one touch per gesture.
    if (index < 0 || index >= ports.nParams || grabbed[static_cast<size_t>(index)])
        return;
    grabbed[static_cast<size_t>(index)] = true;
    if (touch)
        touch->touch(touch->handle, ports.ParamPort(index), true);
}

void Lv2EditorUi::ParamChanged(int index, double value)
{
    // Without the host's write function the change stays in this instance.
    if (index < 0 || index >= ports.nParams || !write)
        return;
    const float portValue = static_cast<float>(value);
    // The port carries the value in the parameter's own units, narrowed to float.
    write(controller, ports.ParamPort(index), sizeof portValue, 0, &portValue);
}

void Lv2EditorUi::ParamGestureEnds(int index)
{
    if (index < 0 || index >= ports.nParams || !grabbed[static_cast<size_t>(index)])
        return;
    grabbed[static_cast<size_t>(index)] = false;
    if (touch)
        touch->touch(touch->handle, ports.ParamPort(index), false);
}

void Lv2EditorUi::EndGestures()
{
    // Parameters not grabbed return early in ParamGestureEnds, so only open gestures send a
    // release.
    for (int i = 0; i < ports.nParams; ++i)
        ParamGestureEnds(i);
}
