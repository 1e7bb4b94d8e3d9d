import Orivex.Forms

// The view of a "marvane/timePicker" component; its answer is
// "HH:mm:ss.SSS" and a literal Z.
DateOrTimeAnswerField {
    objectName: "marvane_timepicker_content"
}
