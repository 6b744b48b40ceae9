; sample.clj: Clojure for the golden test.
(ns sample.core
  (:require [clojure.string :as str]))

;; A comment. TODO: more
(def ^:private limit 0x1F)

(defn greet
  "Greets a name."
  [name & {:keys [times] :or {times 2}}]
  (when-not (str/blank? name)
    (str "Hello, " name "!\n" (* times 1.5))))

(defn- my-if [x] (if x :yes :no))

(defmacro unless [test & body]
  `(if (not ~test) (do ~@body)))

(let [xs [1 2 3/4 1e3 42N]
      re #"\d+\.txt"
      c \a
      nl \newline]
  (doseq [x xs] (println x))
  (-> xs first inc)
  (if-let [v (seq xs)] v nil)
  #_(ignored form)
  {:re re :c c :nl nl :truth true})
;; A tab after a compound form name.
(when-not	false :ok)
;; declare and the core def forms are keywords; a program's own def macros are not.
(declare helper)
(defprotocol Shape (area [s]))
(deftest area-test (is (= 1 (area unit))))
