;;; sample.el --- Emacs Lisp for the golden test  -*- lexical-binding: t -*-

;; A comment. TODO: more
(require 'cl-lib)

(defgroup sample nil "Sample settings." :group 'tools)

(defcustom sample-limit #x1F
  "The limit, see `sample-greet'.
Doc strings go on over lines."
  :type 'integer)

(defun sample-greet (name &optional times)
  "Greet NAME, TIMES times."
  (interactive "sName: ")
  (let ((n (or times 2)))
    (dotimes (_ n)
      (message "Hello, %s! %d\n" name (* n 1.5)))))

(defun my-if (x) (if x 'yes 'no))

(with-current-buffer (get-buffer-create "*sample*")
  (save-excursion
    (insert ?a ?\n ?\C-x ?\\ ?\M-\C-a)
    (when-let ((v (my-if t)))
      (setq-local sample-limit -1.5e3))))

(provide 'sample)
;;; sample.el ends here
;; A modifier before an escaped backslash: the string ends at its quote.
(global-set-key "\C-c\C-\\" 'comment-region)
(global-set-key "\M-\C-x" 'eval-defun)
;; Functions whose names start like a defining form define nothing.
(define-key global-map (kbd "C-c t") #'my-toggle)
(define-minor-mode my-mode "A mode." :lighter " M")
