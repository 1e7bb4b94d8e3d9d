import Orivex.Forms

// The view of a "marvane/datePicker" component; its answer is "yyyy-MM-dd".
DateOrTimeAnswerField {
    objectName: "marvane_datepicker_content"
}
