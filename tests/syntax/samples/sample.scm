;; sample.scm: Scheme for the golden test.
(import (scheme base) (scheme write))

#| A block comment
   over lines. |#
(define limit #x1F)

(define (greet name)
  (display (string-append "Hello, " name "!\n")))

(define-syntax swap!
  (syntax-rules ()
    ((_ a b) (let ((tmp a)) (set! a b) (set! b tmp)))))

(let loop ((i 0) (acc '()))
  (if (< i 10)
      (loop (+ i 1) (cons (* i 1.5) acc))
      (reverse acc)))

(let* ((xs (list 1 2 3/4 -2.5e3 #b1010))
       (c #\a)
       (space #\space))
  #;(ignored form)
  (call/cc (lambda (k) (k (list c space #t #false)))))
;; Syntax forms are keywords; procedures and a program's own define- macros are not.
(define-record-type point (make-point x y) point? (x point-x))
(declare (usual-integrations))
(define-my-table colours (call/cc (lambda (k) (values k))))
