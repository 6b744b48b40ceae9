;;; sample.lisp: Common Lisp for the golden test.
(in-package :cl-user)

#| A block comment #| that nests |# and
   goes on. |#
(defparameter *limit* #x1F "The limit.")

(defun greet (name &key (times 2))
  "Greets NAME."
  (format t "Hello, ~a! ~d~%" name (* times 1.5d0)))

(defmacro my-unless (test &body body)
  `(if (not ,test) (progn ,@body)))

(defstruct point (x 0) (y 0))

(let* ((xs (list 1 2 3/4 -1.5e3 #b1010))
       (c #\a)
       (space #\Space))
  (dolist (x xs) (print x))
  (mapcar #'1+ xs)
  (when-ready (my-if c))
  (multiple-value-bind (q r) (floor 7 2)
    (list q r c space :done t nil)))
;; Special operators and declarations are keywords; a program's own def- macros are not.
(defun sum-all (&rest xs)
  (declare (dynamic-extent xs) (optimize speed))
  (multiple-value-call #'+ (values-list xs) (load-time-value 0)))
(define-condition parse-failure (error) ())
(define-test-case sum-all (defsystem-like 1))
(defmethod
    ;; a comment before the name keeps its colour
    area ((s square)) (* (side s) (side s)))
