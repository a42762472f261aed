// The pointing devices behind the master pointer, and the motion of each in its raw events.
//
// A raw event names its source, the slave device that made it. Which valuators of a source carry
// x and y, and whether they are absolute, is learnt with one device query as the connection
// opens. After that the server tells of every device added, removed, enabled, disabled, attached,
// detached or given other classes; the devices it names give no motion until a new query, sent
// then and taken by a later read without a wait, describes them.
#include <cstring>

#include "x11_window_system.h"

namespace frameinput::platform::x11 {

namespace {

constexpr uint32_t kDeviceChangeMask =
    XCB_INPUT_XI_EVENT_MASK_HIERARCHY | XCB_INPUT_XI_EVENT_MASK_DEVICE_CHANGED;

// Where valuator `number` lies among the values of a raw event, which come packed in the order of
// the set bits of its mask; -1 if the event has no value for it.
int PackedIndex(const uint32_t *mask, int maskWords, uint32_t number) {
    const uint32_t word = number / 32;
    const uint32_t bit = 1u << (number % 32);
    if (static_cast<int>(word) >= maskWords || (mask[word] & bit) == 0) {
        return -1;
    }
    int index = __builtin_popcount(mask[word] & (bit - 1));
    for (uint32_t below = 0; below < word; ++below) {
        index += __builtin_popcount(mask[below]);
    }
    return index;
}

} // namespace

void CX11WindowSystem::LearnDevices(const xcb_screen_t &screen) {
    m_motion.SetScreen(screen.width_in_pixels, screen.height_in_pixels);
    const char *const names[2][2] = {{"Abs X", "Rel X"}, {"Abs Y", "Rel Y"}};
    xcb_intern_atom_cookie_t labels[2][2];
    for (int axis = 0; axis < 2; ++axis) {
        for (int kind = 0; kind < 2; ++kind) {
            const char *name = names[axis][kind];
            labels[axis][kind] =
                xcb_intern_atom(m_connection, 1, static_cast<uint16_t>(std::strlen(name)), name);
        }
    }
    const xcb_input_xi_query_device_cookie_t query =
        xcb_input_xi_query_device(m_connection, XCB_INPUT_DEVICE_ALL);
    for (int axis = 0; axis < 2; ++axis) {
        for (int kind = 0; kind < 2; ++kind) {
            const auto atom = Own(xcb_intern_atom_reply(m_connection, labels[axis][kind], nullptr));
            m_axisLabels[axis][kind] = atom != nullptr ? atom->atom : XCB_NONE;
        }
    }
    if (const auto devices = Own(xcb_input_xi_query_device_reply(m_connection, query, nullptr))) {
        DescribeDevices(*devices, false);
    }
    // Hierarchy events come only to a selection for all devices; raw events are selected for the
    // masters alone, a mask of their own, so that each comes once.
    struct {
        xcb_input_event_mask_t head;
        uint32_t mask;
    } selection = {{XCB_INPUT_DEVICE_ALL, 1}, kDeviceChangeMask};
    xcb_input_xi_select_events(m_connection, m_root, 1, &selection.head);
    const uint32_t rootMask = XCB_EVENT_MASK_STRUCTURE_NOTIFY;
    xcb_change_window_attributes(m_connection, m_root, XCB_CW_EVENT_MASK, &rootMask);
}

void CX11WindowSystem::AskDevices() {
    CPipeSignalGuard guard;
    m_devicesReply.Ask(m_connection,
                       xcb_input_xi_query_device(m_connection, XCB_INPUT_DEVICE_ALL).sequence);
}

void CX11WindowSystem::TakeDevices() {
    void *answer = nullptr;
    if (!m_devicesReply.Take(m_connection, &answer)) {
        return;
    }
    if (const auto devices = Own(static_cast<xcb_input_xi_query_device_reply_t *>(answer))) {
        DescribeDevices(*devices, true);
    }
    // Left: devices removed meanwhile, or all of them if the query failed.
    m_motion.StopAwaiting();
}

void CX11WindowSystem::DescribeDevices(const xcb_input_xi_query_device_reply_t &devices,
                                       bool awaitedOnly) {
    for (xcb_input_xi_device_info_iterator_t info =
             xcb_input_xi_query_device_infos_iterator(&devices);
         info.rem > 0; xcb_input_xi_device_info_next(&info)) {
        if (!awaitedOnly || m_motion.Awaits(info.data->deviceid)) {
            DescribeDevice(info.data->deviceid,
                           xcb_input_xi_device_info_classes_iterator(info.data));
        }
    }
}

// x and y are the valuators labelled so; a device without labels has them in valuators 0 and 1,
// where the server itself takes the pointer's position from.
void CX11WindowSystem::DescribeDevice(xcb_input_device_id_t device,
                                      xcb_input_device_class_iterator_t classes) {
    PointerAxis labelled[2];
    PointerAxis numbered[2];
    bool hasLabelled[2] = {false, false};
    bool hasNumbered[2] = {false, false};
    for (; classes.rem > 0; xcb_input_device_class_next(&classes)) {
        if (classes.data->type != XCB_INPUT_DEVICE_CLASS_TYPE_VALUATOR) {
            continue;
        }
        const auto &valuator = *reinterpret_cast<const xcb_input_valuator_class_t *>(classes.data);
        PointerAxis axis;
        axis.valuator = valuator.number;
        axis.absolute = valuator.mode == XCB_INPUT_VALUATOR_MODE_ABSOLUTE;
        axis.minimum = ToFixedPoint(valuator.min);
        axis.maximum = ToFixedPoint(valuator.max);
        const int byLabel = AxisOfLabel(valuator.label);
        if (byLabel >= 0 && !hasLabelled[byLabel]) {
            labelled[byLabel] = axis;
            hasLabelled[byLabel] = true;
        }
        if (valuator.number < 2 && !hasNumbered[valuator.number]) {
            numbered[valuator.number] = axis;
            hasNumbered[valuator.number] = true;
        }
    }
    PointerAxis axes[2];
    for (int axis = 0; axis < 2; ++axis) {
        axes[axis] = hasLabelled[axis]   ? labelled[axis]
                     : hasNumbered[axis] ? numbered[axis]
                                         : UndescribedAxis(axis);
    }
    m_motion.Describe(device, axes[0], axes[1]);
}

int CX11WindowSystem::AxisOfLabel(xcb_atom_t label) const {
    for (int axis = 0; axis < 2; ++axis) {
        for (xcb_atom_t known : m_axisLabels[axis]) {
            if (known != XCB_NONE && known == label) {
                return axis;
            }
        }
    }
    return -1;
}

void CX11WindowSystem::NoteDeviceChanges(const xcb_ge_generic_event_t *event) {
    bool changed = false;
    if (event->event_type == XCB_INPUT_HIERARCHY) {
        const auto *hierarchy = reinterpret_cast<const xcb_input_hierarchy_event_t *>(event);
        const xcb_input_hierarchy_info_t *infos = xcb_input_hierarchy_infos(hierarchy);
        for (int index = 0; index < xcb_input_hierarchy_infos_length(hierarchy); ++index) {
            if (infos[index].flags != 0) {
                m_motion.Await(infos[index].deviceid);
                changed = true;
            }
        }
    } else {
        const auto *change = reinterpret_cast<const xcb_input_device_changed_event_t *>(event);
        if (change->reason == XCB_INPUT_CHANGE_REASON_SLAVE_SWITCH) {
            // Another device moved the pointer since this one last did: this one's next position
            // places the pointer anew, away from wherever the other left it, so the change from
            // its own last position is not the pointer's movement.
            m_motion.Restart(change->sourceid);
        } else {
            m_motion.Await(change->deviceid);
            m_motion.Await(change->sourceid);
            changed = true;
        }
    }
    if (changed) {
        AskDevices();
    }
}

void CX11WindowSystem::ReportMotion(const xcb_input_raw_motion_event_t &event) {
    if (event.valuators_len == 0) {
        return;
    }
    const uint32_t *mask = xcb_input_raw_button_press_valuator_mask(&event);
    // An absolute axis is read after the server's transformation and clipping, in the range
    // that the server maps onto the screen; a relative one before acceleration, as it came.
    const xcb_input_fp3232_t *transformed = xcb_input_raw_button_press_axisvalues(&event);
    const xcb_input_fp3232_t *untouched = xcb_input_raw_button_press_axisvalues_raw(&event);
    AxisReading readings[2];
    for (int axis = 0; axis < 2; ++axis) {
        const PointerAxis described = m_motion.Axis(event.sourceid, axis);
        const int index = PackedIndex(mask, event.valuators_len, described.valuator);
        if (index >= 0) {
            readings[axis].present = true;
            readings[axis].value =
                ToFixedPoint((described.absolute ? transformed : untouched)[index]);
        }
    }
    FixedPoint motion[2];
    m_motion.Move(event.sourceid, readings, event.full_sequence, motion);
    m_sink.MouseMoved(motion[0], motion[1], event.full_sequence);
}

} // namespace frameinput::platform::x11
